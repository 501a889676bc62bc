/*
 * Checks the BASIC keyword table, its 48K and 128K views, and the spacing that turns keyword
 * tokens into readable text. The spacing tests build short token lists with cells, pass them
 * through keyword_spacing and flatten the result with text_of so that it can be compared as a
 * string.
 */
#include "cores/spectrum/spectrum_keywords.hpp"

#include <string>

#include <gtest/gtest.h>

namespace plena::cores::spectrum {
namespace {

TEST(SpectrumKeywords, TableCoversEveryTokenInOrder) {
  const auto all = keyword_table();
  // Codes 0xA3 to 0xFF without a gap make 93. The 48K view drops the first two, SPECTRUM and PLAY,
  // which leaves 91 and starts at RND.
  ASSERT_EQ(all.size(), 93u);
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].code, 0xA3 + i);
  EXPECT_EQ(keywords(true).front().text, "SPECTRUM");
  EXPECT_EQ(keywords(false).front().text, "RND");
  EXPECT_EQ(keywords(false).size(), 91u);
  EXPECT_EQ(find_keyword(0xA2), nullptr);
}

TEST(SpectrumKeywords, Rows) {
  struct Case {
    std::uint8_t code;
    std::string_view text, key;
    // Codes marked keyword_no_key go with an empty key.
    std::uint8_t mode;
  };
  const Case cases[] = {
      {0xF5, "PRINT", "p", keyword_k_mode},    {0xA3, "SPECTRUM", "", keyword_no_key},
      {0xA4, "PLAY", "", keyword_no_key},      {0xC7, "<=", "q", keyword_symbol_shift},
      {0xCE, "DEF FN", "1", keyword_e_symbol}, {0xD3, "OPEN #", "4", keyword_e_symbol},
      {0xEC, "GO TO", "g", keyword_k_mode},    {0xA5, "RND", "t", keyword_e_mode},
      {0xFF, "COPY", "z", keyword_k_mode},
  };
  for (const Case& c : cases) {
    const Keyword* row = find_keyword(c.code);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text, c.text);
    EXPECT_EQ(row->key, c.key);
    EXPECT_EQ(row->entry_mode, c.mode) << row->text;
  }
}

// Kind 1 marks a keyword and 0 a character. Token codes above 0x7F turn negative where char is
// signed; the cast to an unsigned byte restores them.
std::vector<TokenCell> cells(std::initializer_list<std::pair<char, int>> items) {
  std::vector<TokenCell> out;
  for (auto [value, kind] : items) out.push_back({static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(kind)});
  return out;
}

std::string text_of(const std::vector<TokenCell>& spaced) {
  std::string out;
  for (const TokenCell& cell : spaced) {
    // A token that was not expanded shows as its number in brackets, so 0xA4 gives <164> and
    // cannot be mistaken for text.
    if (cell.kind == token_keyword)
      out += "<" + std::to_string(cell.value) + ">";
    else
      out += static_cast<char>(cell.value);
  }
  return out;
}

TEST(KeywordSpacing, Table) {
  const char print = static_cast<char>(0xF5), go_to = static_cast<char>(0xEC), play = static_cast<char>(0xA4),
             rnd = static_cast<char>(0xA5), to = static_cast<char>(0xCC);
  struct Case {
    std::vector<TokenCell> in;
    bool basic_128k;
    std::string out;
  };
  // Keywords expand to lower case with one space towards a neighbour: none at either end of the
  // line, and not two between adjacent keywords.
  const Case cases[] = {
      {cells({{print, 1}, {'1', 0}}), false, "print 1"},
      {cells({{'1', 0}, {'0', 0}, {go_to, 1}, {'5', 0}}), false, "10 go to 5"},
      {cells({{print, 1}, {rnd, 1}}), false, "print rnd"},
      {cells({{'A', 0}, {to, 1}}), false, "A to"},
      {cells({{play, 1}, {'"', 0}}), true, "play \""},
      {cells({{play, 1}, {'"', 0}}), false, "<164>\""},
      // PLAY is no keyword of the 48K view, so it is spaced like a character.
      {cells({{print, 1}, {play, 1}}), false, "print <164>"},
      {{}, false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(text_of(keyword_spacing(c.in, c.basic_128k)), c.out);
}

}  // namespace
}  // namespace plena::cores::spectrum
