/*
 * Spectrum BASIC is tested here in both directions, from typed text to stored program bytes and
 * back to a listing. A line is first split into keyword and character cells, then number forms are
 * embedded after its literals, then a header is put in front, and the lister undoes all of it.
 * Most tests are tables of small inputs with exact expected bytes. The failure cases pin both an
 * error code and the piece of text reported with it.
 */
#include "cores/spectrum/basic_text.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace plena::cores::spectrum {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The last argument, false here, lets the tokeniser skip and count characters that have no code
// instead of stopping. A failure is recorded and an empty line comes back, so the calling test
// keeps running.
LineTokens tokens(std::string_view text, bool basic128 = false) {
  auto result = tokenise_line(text, basic128, false);
  EXPECT_TRUE(result) << text;
  return result ? *result : LineTokens{};
}

// Drops each cell's kind, so comparisons made through it cannot tell a keyword from a character of
// the same value; has_token covers that.
Bytes codes(const std::vector<LineCell>& cells) {
  Bytes out;
  for (const LineCell& cell : cells) out.push_back(cell.value);
  return out;
}

bool has_token(const std::vector<LineCell>& cells, std::uint8_t code) {
  for (const LineCell& cell : cells) {
    if (cell.kind == token_keyword && cell.value == code) return true;
  }
  return false;
}

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Only the direct forms: enough for integers and BIN.
const NumberFormFn direct = [](std::span<const std::uint8_t> text) { return parse_number_literal(text); };

TEST(BasicTokeniser, PrintOneIsStoredAndListedBack) {
  const LineTokens line = tokens("10 PRINT 1");
  ASSERT_EQ(line.number, 10);
  EXPECT_EQ(codes(line.cells), (Bytes{0xF5, '1'}));
  EXPECT_EQ(line.cells[0].kind, token_keyword);
  // The literal keeps its digit and gains the marker 0x0E and five bytes, with the value low byte
  // first in the third and fourth. The closing ENTER is added in this step too.
  const auto bytes = embed_number_forms(line.cells, direct);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, (Bytes{0xF5, 0x31, 0x0E, 0x00, 0x00, 0x01, 0x00, 0x00, 0x0D}));
  const auto stored = frame_line(10, *bytes);
  ASSERT_TRUE(stored);
  // The header holds the line number high byte first, 0x00 0x0A for 10, but the length low byte
  // first. 0x09 0x00 counts the nine bytes that follow, ENTER included.
  const Bytes expected{0x00, 0x0A, 0x09, 0x00, 0xF5, 0x31, 0x0E, 0x00, 0x00, 0x01, 0x00, 0x00, 0x0D};
  EXPECT_EQ(*stored, expected);
  EXPECT_EQ(list_program(expected, false), "10 PRINT 1\n");
}

TEST(BasicTokeniser, KeywordMatchingTable) {
  struct Case {
    std::string_view text;
    bool basic128;
    Bytes cells;
  };
  // Blanks around and inside a keyword vanish, and so does the line number. Letters on either side
  // block a match, which is why total and PRINTER stay text, while the digit in 1TO does not.
  // After REM, and inside quotes, words stay as characters. PLAY becomes a token only with
  // basic128 set. The escapes give 0x41 by number, 0x80 and 0x8F for block graphics, 0x90 for the
  // first user graphic and 0x5C for the backslash.
  const Case cases[] = {
      {"  20 go to 100", false, {0xEC, '1', '0', '0'}},
      {"GOTO 5", false, {0xEC, '5'}},
      {"gOtO 5", false, {0xEC, '5'}},
      {"GO  SUB 5", false, {0xED, '5'}},
      {"total=1", false, bytes_of("total=1")},
      {"PRINTER", false, bytes_of("PRINTER")},
      {"FOR i=1TO 9", false, {0xEB, 'i', '=', '1', 0xCC, '9'}},
      {"PLAY \"a\"", false, bytes_of("PLAY \"a\"")},
      {"PLAY \"a\"", true, {0xA4, '"', 'a', '"'}},
      {"PRINT \"PRINT\"", false, {0xF5, '"', 'P', 'R', 'I', 'N', 'T', '"'}},
      {"REM GO TO", false, {0xEA, 'G', 'O', ' ', 'T', 'O'}},
      {"IF a<>5 THEN STOP", false, {0xFA, 'a', 0xC9, '5', 0xCB, 0xE2}},
      {"BIN 101", false, {0xC4, '1', '0', '1'}},
      {"\\{0x41}\\  \\::\\a\\\\", false, {0x41, 0x80, 0x8F, 0x90, 0x5C}},
      {"\xC2\xA3\xC2\xA9\xE2\x86\x91\t.", false, {0x60, 0x7F, 0x5E, ' ', '.'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(codes(tokens(c.text, c.basic128).cells), c.cells);
  }
  EXPECT_TRUE(has_token(tokens("GOTO 5").cells, 0xEC));
  EXPECT_FALSE(has_token(tokens("total=1").cells, 0xCC));
}

TEST(BasicTokeniser, FailuresCarryTheirCodes) {
  struct Case {
    std::string_view text;
    LineError error;
  };
  // Code 2 is a bad escape and code 3 a line number out of range. In these rows the detail of an
  // escape is cut to four characters at most, so \{300} is reported as \{30.
  const Case cases[] = {
      {"PRINT \"\\{300}\"", {2, "\\{30"}}, {"PRINT \\{}", {2, "\\{}"}},
      {"PRINT \\{0x1G}", {2, "\\{0x"}},    {"PRINT \\", {2, "\\"}},
      {"PRINT \\ ", {2, "\\ "}},           {"PRINT \\z", {2, "\\z"}},
      {"10000 PRINT", {3, "10000"}},       {"0 PRINT", {3, "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto result = tokenise_line(c.text, false, false);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.error);
  }
  // A tab is a blank between words, but no character of a string or a REM.
  for (const std::string_view text : {"PRINT `", "PRINT \"a\tb\"", "REM a\tb"}) {
    SCOPED_TRACE(text);
    // With the last argument true, a character without a code stops the line with code 1 instead
    // of being skipped.
    const auto stopped = tokenise_line(text, false, true);
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().code, 1);
  }
  EXPECT_EQ(tokenise_line("PRINT \"a\tb\"", false, true).error().detail, "\t");
  EXPECT_TRUE(tokenise_line("\tPRINT\t1", false, true));
}

TEST(BasicTokeniser, CharactersWithoutACodeAreCountedAndSkipped) {
  const LineTokens line = tokens("PRINT \"a`\xE2\x82\xAC\xC3\"");
  // Characters are counted, not bytes: the backtick, the three-byte euro sign and the lone 0xC3
  // make 3.
  EXPECT_EQ(line.skipped, 3u);
  EXPECT_EQ(line.first_skipped, "`");
  // A stray lead byte gives up only itself: the closing quote stays.
  EXPECT_EQ(codes(line.cells), (Bytes{0xF5, '"', 'a', '"'}));
}

TEST(BasicNumbers, EmbeddingTable) {
  struct Case {
    std::string_view text;
    Bytes bytes;
  };
  // A parameter's slot holds what the ROM's move leaves there: the raw text from the second
  // byte after the parameter (the edit line ends in ENTER and 0x80), then its last character.
  const Bytes def_fn{0xCE, 'f',  '(', 'x', 0x0E, 'y',  '$', ')', '=', 'x', ',', 'y',
                     '$',  0x0E, '=', 'x', 0x0D, 0x80, '$', ')', '=', 'x', 0x0D};
  // For x the slot gets the four bytes y$)= and then x itself; for y$ it gets =, x, ENTER, 0x80
  // and then $. The x after the equals sign is not a parameter declaration and has no slot. Digits
  // in a name, a string or a REM get no form either. In GO TO 12 the marker comes after the
  // trailing blank, not right after the digits.
  const Case cases[] = {
      {"LET a1=5", {0xF1, 'a', '1', '=', '5', 0x0E, 0, 0, 5, 0, 0, 0x0D}},
      {"PRINT \"7\"", {0xF5, '"', '7', '"', 0x0D}},
      {"REM 7", {0xEA, '7', 0x0D}},
      {"DEF FN f(x,y$)=x", def_fn},
      {"PRINT BIN 101", {0xF5, 0xC4, '1', '0', '1', 0x0E, 0, 0, 5, 0, 0, 0x0D}},
      {"GO TO 12 ", {0xEC, '1', '2', ' ', 0x0E, 0, 0, 12, 0, 0, 0x0D}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto bytes = embed_number_forms(tokens(c.text).cells, direct);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, c.bytes);
  }
  // Without a form the line fails with the literal's characters as detail.
  const auto failed = embed_number_forms(tokens("PRINT 1.5+2").cells, direct);
  ASSERT_FALSE(failed);
  // The detail runs on past the literal here, with the +2 included.
  EXPECT_EQ(failed.error(), (LineError{4, "1.5+2"}));
}

TEST(BasicNumbers, DirectForms) {
  struct Case {
    Bytes text;
    std::optional<NumberForm> form;
  };
  // The second member of a form is how many bytes were read: 12 3 stops at the blank with 2, and
  // BIN alone reads as zero with 1. Whole numbers end at 65535; a larger one, a point or an
  // exponent gives no form.
  const Case cases[] = {
      {bytes_of("1"), NumberForm{{0, 0, 1, 0, 0}, 1}},
      {bytes_of("65535"), NumberForm{{0, 0, 0xFF, 0xFF, 0}, 5}},
      {{0xC4, '1', '0', '1'}, NumberForm{{0, 0, 5, 0, 0}, 4}},
      {{0xC4}, NumberForm{{0, 0, 0, 0, 0}, 1}},
      {bytes_of("12 3"), NumberForm{{0, 0, 12, 0, 0}, 2}},
      {bytes_of("65536"), std::nullopt},
      {bytes_of("1.5"), std::nullopt},
      {bytes_of("1e3"), std::nullopt},
      {bytes_of("1E3"), std::nullopt},
      {bytes_of(".5"), std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_number_literal(c.text), c.form) << std::string(c.text.begin(), c.text.end());
  }
  // Leading zeros do not count towards the limit. Two zeros and sixteen ones still fit as 65535,
  // and one more digit goes past sixteen bits.
  Bytes bin17{0xC4, '0', '0'};
  bin17.insert(bin17.end(), 16, '1');
  EXPECT_EQ(parse_number_literal(bin17).value().bytes, (std::array<std::uint8_t, 5>{0, 0, 0xFF, 0xFF, 0}));
  bin17.push_back('1');
  EXPECT_FALSE(parse_number_literal(bin17));
}

TEST(BasicNumbers, RomFormNeedsARomAndAShortText) {
  std::vector<std::uint8_t> sandbox = make_number_sandbox({});
  EXPECT_FALSE(rom_number_form(sandbox, Bytes(8192, '1')));
  EXPECT_FALSE(rom_number_form(sandbox, Bytes{}));
  // A ROM of RST 8 everywhere reports an error for any text.
  sandbox = make_number_sandbox(Bytes(0x4000, 0xCF));
  // Whatever ROM address the run starts from, the first instruction it meets there is the error
  // restart.
  EXPECT_FALSE(rom_number_form(sandbox, bytes_of("1.5")));
}

TEST(BasicLister, Table) {
  struct Case {
    Bytes text;  // one line's bytes, ENTER added
    bool basic128;
    std::string listed;
  };
  // Inside quotes 0x0E is an ordinary byte, listed by number, and not a number marker. 0xA3 is
  // 0x90 plus 19, the user graphic of the letter t, but with basic128 set it is listed by number.
  // The blank after the line number comes with the keyword, so a line that starts with a variable
  // lists as 10a.
  const Case cases[] = {
      {{0xF5, '"', 0x0E, '"'}, false, "10 PRINT \"\\{14}\"\n"},
      {{0xF5, '"', 0xA3, '"'}, false, "10 PRINT \"\\t\"\n"},
      {{0xF5, '"', 0xA3, '"'}, true, "10 PRINT \"\\{163}\"\n"},
      {{0xF5, 0x60, 0x7F, 0x5C, 0x80, 0x8F, 0x86}, false, "10 PRINT \xC2\xA3\\*\\\\\\  \\::\\'.\n"},
      {{0xEA, 0xF5, '"'}, false, "10 REM \\{245}\"\n"},
      {{'a', 0xC9, '5', 0xCB, 0xE2}, false, "10a <> 5 THEN STOP\n"},
      // A number marker at the end never takes bytes past the line.
      {{0xF5, '1', 0x0E, 0x00}, false, "10 PRINT 1\n"},
  };
  for (const Case& c : cases) {
    Bytes text = c.text;
    text.push_back(0x0D);
    const auto stored = frame_line(10, text);
    ASSERT_TRUE(stored);
    EXPECT_EQ(list_program(*stored, c.basic128), c.listed);
  }
}

TEST(BasicLister, SplittingStopsAtTheFirstBadLine) {
  const Bytes image{0x00, 0x0A, 0x02, 0x00, 0xFB, 0x0D, 0x00, 0x14, 0x00, 0x00, 0xFB, 0x0D};
  const auto lines = split_program_lines(image);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].number, 10);
  EXPECT_EQ(lines[0].text.size(), 1u);
  EXPECT_EQ(list_program(image, false), "10 CLS\n");
  // The header promises five bytes and two remain. In the next check the length fits, but the last
  // byte is not ENTER.
  EXPECT_TRUE(split_program_lines(Bytes{0x00, 0x0A, 0x05, 0x00, 0xFB, 0x0D}).empty());
  EXPECT_EQ(list_program(Bytes{0x00, 0x0A, 0x02, 0x00, 0xFB, 0x0C}, false), "");
}

TEST(BasicLister, LinesOverSixtyFourKilobytesAreRefused) {
  EXPECT_EQ(frame_line(1, Bytes(65536, 'a')).error(), (LineError{5, ""}));
  // 65535 is the most a two-byte length can hold, and the four header bytes make 65539.
  EXPECT_EQ(frame_line(1, Bytes(65535, 'a'))->size(), 65539u);
}

}  // namespace
}  // namespace plena::cores::spectrum
