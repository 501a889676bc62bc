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

}  // namespace
