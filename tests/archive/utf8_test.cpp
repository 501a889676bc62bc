/*
 * Pins the two text helpers for member names: one turns UTF-16 units into UTF-8, the other repairs
 * bytes that claim to be UTF-8. Both put U+FFFD, the bytes EF BF BD, in place of what cannot be
 * represented.
 */
#include "archive/utf8.hpp"

#include <gtest/gtest.h>

namespace plena::archive {
namespace {

TEST(Utf16ToUtf8, PairsCombineAndLoneSurrogatesAreReplaced) {
  // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. In reverse order neither
  // unit has a partner, so two replacements result.
  const struct {
    std::vector<std::uint16_t> in;
    std::string out;
  } cases[] = {
      {{'a', 0xF1, 0x20AC}, "a\xC3\xB1\xE2\x82\xAC"},
      {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
      {{0xD83D, 'x'}, "\xEF\xBF\xBDx"},
      {{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {{'z', 0xD800}, "z\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf16_to_utf8(c.in), c.out);
}

TEST(ValidUtf8, KeepsValidTextAndReplacesEveryStrayByte) {
  // Replacement goes byte by byte, so a bad three-byte sequence yields three marks. The literal
  // after \x81 is split because b would otherwise be read as another hex digit.
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"rom\xC3\xB1.bin", "rom\xC3\xB1.bin"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"a\x81"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // overlong slash
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // encoded surrogate
      {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // cut short
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(valid_utf8(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace plena::archive
