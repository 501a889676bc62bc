/*
 * Holds the BASIC token table and spells tokens out as the characters a 128 editor is typed. The
 * table is indexed directly by token code, and the 48K view is the same table without its first
 * two rows. typed_128k_cells adds the line number and leaves the text to keyword_spacing, which
 * finds each word through find_keyword.
 */
#include "cores/spectrum/spectrum_keywords.hpp"

#include <array>
#include <string>

namespace plena::cores::spectrum {
namespace {

// Row n must hold code 0xA3 + n, with no gap: find_keyword indexes by the code alone. PRINT, 0xF5,
// is row 0x52 or 82, and 0xFF is row 92, the last. The final number in a row is its KeywordEntry
// value.
constexpr std::array<Keyword, 93> table{{
    {0xA3, "SPECTRUM", "", 4}, {0xA4, "PLAY", "", 4},      {0xA5, "RND", "t", 2},       {0xA6, "INKEY$", "n", 2},
    {0xA7, "PI", "m", 2},      {0xA8, "FN", "2", 3},       {0xA9, "POINT", "8", 3},     {0xAA, "SCREEN$", "k", 3},
    {0xAB, "ATTR", "l", 3},    {0xAC, "AT", "i", 1},       {0xAD, "TAB", "p", 2},       {0xAE, "VAL$", "j", 3},
    {0xAF, "CODE", "i", 2},    {0xB0, "VAL", "j", 2},      {0xB1, "LEN", "k", 2},       {0xB2, "SIN", "q", 2},
    {0xB3, "COS", "w", 2},     {0xB4, "TAN", "e", 2},      {0xB5, "ASN", "q", 3},       {0xB6, "ACS", "w", 3},
    {0xB7, "ATN", "e", 3},     {0xB8, "LN", "z", 2},       {0xB9, "EXP", "x", 2},       {0xBA, "INT", "r", 2},
    {0xBB, "SQR", "h", 2},     {0xBC, "SGN", "f", 2},      {0xBD, "ABS", "g", 2},       {0xBE, "PEEK", "o", 2},
    {0xBF, "IN", "i", 3},      {0xC0, "USR", "l", 2},      {0xC1, "STR$", "y", 2},      {0xC2, "CHR$", "u", 2},
    {0xC3, "NOT", "s", 1},     {0xC4, "BIN", "b", 2},      {0xC5, "OR", "u", 1},        {0xC6, "AND", "y", 1},
    {0xC7, "<=", "q", 1},      {0xC8, ">=", "e", 1},       {0xC9, "<>", "w", 1},        {0xCA, "LINE", "3", 3},
    {0xCB, "THEN", "g", 1},    {0xCC, "TO", "f", 1},       {0xCD, "STEP", "d", 1},      {0xCE, "DEF FN", "1", 3},
    {0xCF, "CAT", "9", 3},     {0xD0, "FORMAT", "0", 3},   {0xD1, "MOVE", "6", 3},      {0xD2, "ERASE", "7", 3},
    {0xD3, "OPEN #", "4", 3},  {0xD4, "CLOSE #", "5", 3},  {0xD5, "MERGE", "t", 3},     {0xD6, "VERIFY", "r", 3},
    {0xD7, "BEEP", "z", 3},    {0xD8, "CIRCLE", "h", 3},   {0xD9, "INK", "x", 3},       {0xDA, "PAPER", "c", 3},
    {0xDB, "FLASH", "v", 3},   {0xDC, "BRIGHT", "b", 3},   {0xDD, "INVERSE", "m", 3},   {0xDE, "OVER", "n", 3},
    {0xDF, "OUT", "o", 3},     {0xE0, "LPRINT", "c", 2},   {0xE1, "LLIST", "v", 2},     {0xE2, "STOP", "a", 1},
    {0xE3, "READ", "a", 2},    {0xE4, "DATA", "d", 2},     {0xE5, "RESTORE", "s", 2},   {0xE6, "NEW", "a", 0},
    {0xE7, "BORDER", "b", 0},  {0xE8, "CONTINUE", "c", 0}, {0xE9, "DIM", "d", 0},       {0xEA, "REM", "e", 0},
    {0xEB, "FOR", "f", 0},     {0xEC, "GO TO", "g", 0},    {0xED, "GO SUB", "h", 0},    {0xEE, "INPUT", "i", 0},
    {0xEF, "LOAD", "j", 0},    {0xF0, "LIST", "k", 0},     {0xF1, "LET", "l", 0},       {0xF2, "PAUSE", "m", 0},
    {0xF3, "NEXT", "n", 0},    {0xF4, "POKE", "o", 0},     {0xF5, "PRINT", "p", 0},     {0xF6, "PLOT", "q", 0},
    {0xF7, "RUN", "r", 0},     {0xF8, "SAVE", "s", 0},     {0xF9, "RANDOMIZE", "t", 0}, {0xFA, "IF", "u", 0},
    {0xFB, "CLS", "v", 0},     {0xFC, "DRAW", "w", 0},     {0xFD, "CLEAR", "x", 0},     {0xFE, "RETURN", "y", 0},
    {0xFF, "COPY", "z", 0},
}};

}  // namespace

std::span<const Keyword> keyword_table() noexcept { return table; }

std::span<const Keyword> keywords(bool basic_128k) noexcept {
  // The 48K view skips 0xA5 - 0xA3 = 2 rows, SPECTRUM and PLAY.
  return std::span<const Keyword>(table).subspan(basic_128k ? 0 : first_keyword_48k - first_keyword_128k);
}

const Keyword* find_keyword(std::uint8_t code) noexcept {
  // No upper check is needed, since a uint8_t ends at 0xFF, the table's last code.
  return code >= first_keyword_128k ? &table[code - first_keyword_128k] : nullptr;
}

std::vector<TokenCell> keyword_spacing(std::span<const TokenCell> cells, bool basic_128k) {
  // In the 48K view a keyword cell of 0xA3 or 0xA4 counts as not spelt and is passed on unchanged.
  const std::uint8_t first = basic_128k ? first_keyword_128k : first_keyword_48k;
  const auto is_spelt = [first](const TokenCell& cell) { return cell.kind == token_keyword && cell.value >= first; };
  std::vector<TokenCell> out;
  out.reserve(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const TokenCell& cell = cells[i];
    if (!is_spelt(cell)) {
      out.push_back(cell);
      continue;
    }
    // Two keywords in a row get one space between them, the second's leading one: PRINT then CHR$
    // gives "print chr$". A space cell already before the keyword is kept, so that makes two.
    if (i != 0) out.push_back({' ', token_character});
    // The lookup cannot give null here, as is_spelt lets through only codes from 0xA3 up.
    for (const char c : find_keyword(cell.value)->text) {
      const auto byte = static_cast<std::uint8_t>(c);
      // Only A to Z move by 32; the other characters stay, so "OPEN #" becomes "open #".
      out.push_back({static_cast<std::uint8_t>(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte), token_character});
    }
    // A keyword that ends the line gets no space after it.
    if (i + 1 < cells.size() && !is_spelt(cells[i + 1])) out.push_back({' ', token_character});
  }
  return out;
}

std::vector<TokenCell> typed_128k_cells(const TypedLine& line, bool basic_128k) {
  std::vector<TokenCell> out;
  if (line.has_number) {
    for (const char digit : std::to_string(line.number)) {
      out.push_back(TokenCell{static_cast<std::uint8_t>(digit), token_character});
    }
    // keyword_spacing puts no space before its first cell, so the one after the number is added
    // here: 10 with PRINT gives "10 print", while a line without a number starts at its text.
    if (!line.cells.empty() && line.cells.front().kind == token_keyword) out.push_back(TokenCell{' ', token_character});
  }
  const std::vector<TokenCell> text = keyword_spacing(line.cells, basic_128k);
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

}  // namespace plena::cores::spectrum
