#include <gtest/gtest.h>

#include <string>

#include "util/json_depth.hpp"

namespace {

// Nesting is counted on the text as a parser would see it: brackets inside strings, even
// after an escaped quote, are text; closing brackets in excess do not make room.
TEST(JsonDepth, CountsOnlyTheBracketsOutsideStrings) {
  const struct {
    std::string text;
    bool within;
  } cases[] = {
      {"", true},
      {"[[]]", true},
      {"[[[]]]", false},
      {"{\"a\":{\"b\":1}}", true},
      {"{\"a\":[{}]}", false},
      {"[\"[[[[\"]", true},
      {"[\"\\\"[[[[\"]", true},
      {"[\"\\\\\"[[]]", false},
      {"]]]][[[", false},
      {"[][][][]", true},
  };
  for (const auto& c : cases) EXPECT_EQ(plena::json_depth_within(c.text, 2), c.within) << c.text;
  EXPECT_EQ(plena::json_too_deep_text(2), "JSON anidado a mas de 2 niveles");
}

}  // namespace
