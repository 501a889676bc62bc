/*
 * Checks decode_text, is_valid_utf8 and utf8_prefix against tables of inputs and expected results.
 * The decoding cases expect valid UTF-8 to pass unchanged but for one leading signature, and other
 * input to be read as Latin-1 and written as UTF-8. The validity table sits on the edges of each
 * sequence length.
 */
#include "util/text_decode.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace plena {
namespace {

// Both sides are numbers, since a value such as 0xEF in braces would not fit a signed char.
struct DecodeCase {
  std::vector<std::uint8_t> in;
  std::vector<std::uint8_t> out;
};

std::string text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A Latin-1 byte from 0x80 up becomes two bytes: 0xC9 gives 0xC0 | 3 and 0x80 | 9, that is C3 89.
// A signature cut to two bytes is read this way too.
TEST(DecodeText, Table) {
  const std::vector<DecodeCase> cases = {
      {{}, {}},
      {{0xEF, 0xBB, 0xBF}, {}},
      {{0xEF, 0xBB, 0xBF, '1', '0', ' ', 'P'}, {'1', '0', ' ', 'P'}},
      {{0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF}, {0xEF, 0xBB, 0xBF}},  // only one signature goes
      {{0x43, 0x41, 0x46, 0xC3, 0x89}, {0x43, 0x41, 0x46, 0xC3, 0x89}},
      {{0x43, 0x41, 0x46, 0xC9}, {0x43, 0x41, 0x46, 0xC3, 0x89}},
      {{0xEF, 0xBB}, {0xC3, 0xAF, 0xC2, 0xBB}},
      {{0xC0, 0x80}, {0xC3, 0x80, 0xC2, 0x80}},
      {{0xED, 0xA0, 0x80}, {0xC3, 0xAD, 0xC2, 0xA0, 0xC2, 0x80}},
      {{0xF4, 0x8F, 0xBF, 0xBF}, {0xF4, 0x8F, 0xBF, 0xBF}},
      {{0xF4, 0x90, 0x80, 0x80}, {0xC3, 0xB4, 0xC2, 0x90, 0xC2, 0x80, 0xC2, 0x80}},
      {{0xEF, 0xBB, 0xBF, 'a', 0xFF}, {'a', 0xC3, 0xBF}},
      // One bad sequence turns the whole text to Latin-1, valid sequences included.
      {{0xC3, 0xA9, 0xE9}, {0xC3, 0x83, 0xC2, 0xA9, 0xC3, 0xA9}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_text(c.in), text(c.out)) << testing::PrintToString(c.in);
  }
}

// C2 80, E0 A0 80 and F0 90 80 80 are the lowest valid sequences of two, three and four bytes; C1
// BF, E0 9F BF and F0 8F BF BF lie just below them. ED BF BF is the last surrogate and EE 80 80
// the first value after it.
TEST(IsValidUtf8, Table) {
  const std::vector<std::pair<std::vector<std::uint8_t>, bool>> cases = {
      {{}, true},
      {{'a', 0x00, 0x7F}, true},
      {{0xC2, 0x80}, true},
      {{0xE0, 0xA0, 0x80}, true},
      {{0xF0, 0x90, 0x80, 0x80}, true},
      {{0x80}, false},
      {{0xF8, 0x80, 0x80, 0x80, 0x80}, false},
      {{0xC2}, false},
      {{0xE0, 0xA0}, false},
      {{0xC2, 0x41}, false},
      {{0xC1, 0xBF}, false},
      {{0xE0, 0x9F, 0xBF}, false},
      {{0xF0, 0x8F, 0xBF, 0xBF}, false},
      {{0xED, 0xBF, 0xBF}, false},
      {{0xEE, 0x80, 0x80}, true},
  };
  for (const auto& [bytes, valid] : cases) {
    EXPECT_EQ(is_valid_utf8(bytes), valid) << testing::PrintToString(bytes);
  }
}

TEST(Utf8Prefix, CutsOnlyBetweenCharacters) {
  struct Case {
    std::string_view text;
    std::size_t max;
    std::string_view expected;
  };
  // The limit counts bytes, not characters. In these literals a hex escape runs on while hex
  // digits follow, so the bytes are followed by "!" or "x", which end it.
  const Case cases[] = {
      {"abc", 3, "abc"},
      {"abc", 5, "abc"},
      {"abc", 2, "ab"},
      {"a\xC3\xB1", 2, "a"},  // ñ would be split
      {"a\xC3\xB1", 3, "a\xC3\xB1"},
      {"\xE2\x82\xAC!", 2, ""},  // € with nothing before it
      {"\xF0\x9F\x98\x80x", 4, "\xF0\x9F\x98\x80"},
      {"", 0, ""},
      {"x", 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_prefix(c.text, c.max), c.expected) << c.text << " " << c.max;
  }
}

}  // namespace
}  // namespace plena
