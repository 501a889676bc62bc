#include <gtest/gtest.h>

#include <string>

#include "util/user_text.hpp"

namespace {

TEST(QuotedUserText, LongTextIsCutAtACharacterWithItsLength) {
  const std::string sixty(60, 'a');
  // Built by append: GCC 12 warns wrongly on string temporaries joined with + in an
  // aggregate's initialiser.
  const auto joined = [](std::string head, const char* tail) { return head.append(tail); };
  const struct {
    std::string text;
    std::string quoted;
  } cases[] = {
      {"", ""},
      {sixty, sixty},
      {joined(sixty, "b"), joined(sixty, "... (61 caracteres)")},
      // Characters, not bytes: "ñ" is two bytes and is never split.
      {joined(std::string(59, 'a'), "ññ"), joined(std::string(59, 'a'), "ñ... (61 caracteres)")},
      {joined(std::string(70, 'a'), "ñ"), joined(sixty, "... (71 caracteres)")},
  };
  for (const auto& c : cases) EXPECT_EQ(plena::quoted_user_text(c.text), c.quoted) << c.text;
}

// Bytes that belong to no valid UTF-8 sequence come back as \xNN, the valid sequences
// around them whole: the text stays UTF-8 whatever it held.
TEST(ValidUtf8Text, BytesOutsideUtf8AreEscaped) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"a\xc3\xb1o", "a\xc3\xb1o"},
      {"ab\xff\xfe\xc3", "ab\\xff\\xfe\\xc3"},
      {"\xc3\xb1\xc3", "\xc3\xb1\\xc3"},          // a sequence cut at the end
      {"\xc0\x80x", "\\xc0\\x80x"},               // an overlong NUL
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},        // an encoded surrogate
      {"\xe2\x82\xac\xf1", "\xe2\x82\xac\\xf1"},  // the euro sign, then a stray byte
  };
  for (const auto& c : cases) EXPECT_EQ(plena::valid_utf8_text(c.text), c.shown);
  // Quoted user text is escaped alike.
  EXPECT_EQ(plena::quoted_user_text("ab\xff"), "ab\\xff");
}

}  // namespace
