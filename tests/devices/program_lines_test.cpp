/*
 * Covers the preparation of program text for typing: splitting it into lines, counting the
 * characters to type, reading line numbers and adding missing ones. Each kept line carries its
 * number in the source text, so a later numbering problem can be reported against the text the
 * user gave.
 */
#include "devices/program_lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plena {
namespace {

TEST(SplitTextLines, KeepsNonBlankLinesWithTheirNumbers) {
  EXPECT_EQ(split_text_lines(""), std::vector<NumberedLine>{});
  EXPECT_EQ(split_text_lines("10 PRINT\n   \t\n 20 GO TO 10\n"),
            (std::vector<NumberedLine>{{1, "10 PRINT"}, {3, " 20 GO TO 10"}}));
  EXPECT_EQ(split_text_lines("a\r\nb\rc\n\rd"), (std::vector<NumberedLine>{{1, "a"}, {2, "b"}, {3, "c"}, {5, "d"}}));
}

TEST(CountTypedCharacters, LeadBytesDecideTheLength) {
  struct Case {
    std::string text;
    // A carriage return counts in both totals, so CR LF adds two characters and one return.
    std::uint64_t characters, carriage_returns;
  } const cases[] = {
      {"", 0, 0},
      {"\xC3\xB1", 1, 0},  // one two-byte character
      {"\xC3", 1, 0},      // cut short by the end
      {"a\xE2\x82\xAC"
       "b",
       3, 0},  // the euro sign between two letters
      {"\xF0\x9F\x98\x80", 1, 0},
      {"\r\r\r", 3, 3},
      {"\n", 1, 0},
      {"10 REM\r\n", 8, 1},
  };
  for (const Case& c : cases) {
    const TypedCharacters count = count_typed_characters(c.text);
    EXPECT_EQ(count.characters, c.characters) << c.text;
    EXPECT_EQ(count.carriage_returns, c.carriage_returns) << c.text;
  }
}

TEST(ReadLineNumber, LeadingDigitsThatFitThirtyTwoBits) {
  EXPECT_EQ(read_line_number("  10PRINT"), 10u);
  EXPECT_EQ(read_line_number("\t0"), 0u);
  EXPECT_EQ(read_line_number("4294967295 REM"), 4294967295u);
  EXPECT_EQ(read_line_number("4294967296"), std::nullopt);
  EXPECT_EQ(read_line_number("99999999999999999999999"), std::nullopt);
  EXPECT_EQ(read_line_number("PRINT 10"), std::nullopt);
  EXPECT_EQ(read_line_number("   "), std::nullopt);
  // Only the first line that is not blank decides.
  EXPECT_TRUE(starts_with_line_number("\n\n 5 REM"));
  EXPECT_FALSE(starts_with_line_number("PRINT 1\n10 REM"));
  EXPECT_FALSE(starts_with_line_number(""));
}

TEST(NumberLines, FillsTheGapsAfterNumberedLines) {
  std::vector<NumberedLine> lines{{1, "PRINT 1"}, {2, "35 PRINT 2"}, {3, "PRINT 3"}};
  // Start 10, step 10, highest 9999. After the line already numbered 35 the count goes on from
  // there, giving 45 and not 20.
  EXPECT_EQ(number_lines(lines, {10, 10}, 9999), std::nullopt);
  EXPECT_EQ(lines, (std::vector<NumberedLine>{{1, "10 PRINT 1"}, {2, "35 PRINT 2"}, {3, "45 PRINT 3"}}));
}

TEST(NumberLines, StopsPastTheHighestNumber) {
  std::vector<NumberedLine> lines{{4, "PRINT 1"}, {6, "PRINT 2"}};
  const auto issue = number_lines(lines, {9995, 10}, 9999);
  ASSERT_TRUE(issue);
  EXPECT_EQ(*issue, (TypingIssue{6, TypingIssueCode::line_number, "10005"}));
  EXPECT_EQ(lines[0].text, "9995 PRINT 1");
  EXPECT_EQ(lines[1].text, "PRINT 2");

  // A numbered line near the top of 32 bits must not wrap the count around.
  std::vector<NumberedLine> high{{1, "4294967295 REM"}, {2, "PRINT"}};
  const auto past = number_lines(high, {10, 65535}, 9999);
  ASSERT_TRUE(past);
  // 4294967295 + 65535 in 64 bits; a 32-bit sum would have wrapped to 65534.
  EXPECT_EQ(past->detail, "4295032830");
}

}  // namespace
}  // namespace plena
