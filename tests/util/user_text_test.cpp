#include <gtest/gtest.h>

#include <string>

#include "util/user_text.hpp"

namespace {

TEST(QuotedUserText, LongTextIsCutAtACharacterWithItsLength) {
  const std::string sixty(60, 'a');
  const struct {
    std::string text;
    std::string quoted;
  } cases[] = {
      {"", ""},
      {sixty, sixty},
      {sixty + "b", sixty + "... (61 caracteres)"},
      // Characters, not bytes: "ñ" is two bytes and is never split.
      {std::string(59, 'a') + "ññ", std::string(59, 'a') + "ñ... (61 caracteres)"},
      {std::string(70, 'a') + "ñ", sixty + "... (71 caracteres)"},
  };
  for (const auto& c : cases) EXPECT_EQ(plena::quoted_user_text(c.text), c.quoted) << c.text;
}

}  // namespace
