/*
 * Turns a typed line of BASIC into the bytes the Spectrum stores, in three stages. tokenise_line
 * splits UTF-8 text into an optional line number and cells, each a keyword token or a character;
 * embed_number_forms flattens the cells into bytes, adds the hidden number forms and ends them
 * with ENTER; frame_line puts the number and length in front. Each stage reports failure as a
 * LineError and keeps no state between calls. The first two track strings and REM separately,
 * since neither keywords nor numbers are recognised inside them.
 */
#include <algorithm>
#include <array>
#include <cstdint>

#include "cores/spectrum/basic_text.hpp"

namespace plena::cores::spectrum {

namespace {

constexpr std::uint8_t token_rem = 0xEA;
constexpr std::uint8_t token_bin = 0xC4;
constexpr std::uint8_t token_def_fn = 0xCE;
constexpr std::uint8_t number_marker = 0x0E;
constexpr std::uint8_t enter = 0x0D;

bool is_letter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }
bool is_blank(std::uint8_t c) { return c == ' ' || c == '\t'; }
std::uint8_t upper(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : c; }

std::uint8_t byte_at(std::string_view text, std::size_t i) { return static_cast<std::uint8_t>(text[i]); }

// The input bytes a keyword matches at `position`, or 0.
std::size_t match_keyword(std::string_view text, std::size_t position, std::string_view keyword) {
  // A space in the keyword stands for any run of blanks, even none, so GO TO also matches "goto"
  // and "go  to". Only the input is upper-cased; the keyword has to be in capitals already.
  std::size_t at = position;
  for (const char k : keyword) {
    if (k == ' ') {
      while (at < text.size() && is_blank(byte_at(text, at))) ++at;
      continue;
    }
    if (at >= text.size() || upper(byte_at(text, at)) != static_cast<std::uint8_t>(k)) return 0;
    ++at;
  }
  // A keyword ending in a letter must not run into another one: PRINT matches in "print1" but not
  // in "printer". Keywords ending in a symbol have no such limit.
  if (is_letter(static_cast<std::uint8_t>(keyword.back())) && at < text.size() && is_letter(byte_at(text, at))) {
    return 0;
  }
  return at - position;
}

struct Character {
  std::optional<std::uint8_t> code;  // absent: no Spectrum code
  std::size_t length = 1;
};

// One UTF-8 character mapped to the Spectrum set. A broken sequence gives up only its
// lead byte, so that a quote or keyword right after a stray byte still counts.
Character read_character(std::string_view text, std::size_t position) {
  const std::uint8_t lead = byte_at(text, position);
  std::size_t length = 1;
  // The lead byte gives the sequence length and its top bits; each continuation byte adds six
  // more. For the pound sign, C2 A3, this is 2 << 6 | 0x23 = 0xA3, which maps to 0x60 below.
  char32_t code = lead;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07;
  } else if (lead >= 0x80) {
    // A continuation byte without a lead, or a byte that cannot start a sequence.
    return {std::nullopt, 1};
  }
  if (length > 1) {
    if (text.size() - position < length) return {std::nullopt, text.size() - position};
    for (std::size_t i = 1; i < length; ++i) {
      const std::uint8_t next = byte_at(text, position + i);
      if ((next & 0xC0) != 0x80) return {std::nullopt, 1};
      code = code << 6 | (next & 0x3F);
    }
  }
  switch (code) {
    case U'\t': return {' ', length};
    case U'\u00A3': return {0x60, length};
    case U'\u00A9': return {0x7F, length};
    case U'\u2191': return {0x5E, length};
    default: break;
  }
  // The Spectrum has the pound sign at 0x60, so an ASCII backtick has no code and must not pass
  // through unchanged.
  if (code >= 0x20 && code <= 0x7E && code != 0x60) return {static_cast<std::uint8_t>(code), length};
  return {std::nullopt, length};
}

// Bit 0 is the upper quarter of a half cell and bit 1 the lower, so a colon sets both and a space
// neither.
std::uint8_t block_quarters(char c) {
  switch (c) {
    case '\'': return 1;
    case '.': return 2;
    case ':': return 3;
    default: return 0;
  }
}

bool is_block_char(std::uint8_t c) { return c == ' ' || c == '\'' || c == '.' || c == ':'; }

struct Escape {
  std::uint8_t code = 0;
  std::size_t length = 0;
};

// Reads the escape whose backslash is at `position`; the returned length includes the backslash.
// An error carries up to four bytes of text from the backslash on.
std::expected<Escape, LineError> read_escape(std::string_view text, std::size_t position) {
  const auto fail = [&] {
    return std::unexpected(LineError{line_error_escape, std::string(text.substr(position, 4))});
  };
  if (position + 1 >= text.size()) return fail();
  const std::uint8_t c = byte_at(text, position + 1);
  if (c == '\\') return Escape{0x5C, 2};
  if (c == '@') return Escape{0x40, 2};
  if (c == '*') return Escape{0x7F, 2};
  if (c >= 'a' && c <= 'u') return Escape{static_cast<std::uint8_t>(0x90 + (c - 'a')), 2};
  if (c == '{') {
    // A numeric code in braces, decimal or 0x hex: "\{165}" and "\{0xA5}" both give 0xA5, with
    // lengths 6 and 7.
    const std::size_t close = text.find('}', position + 2);
    if (close == std::string_view::npos) return fail();
    std::string_view digits = text.substr(position + 2, close - position - 2);
    unsigned base = 10;
    if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
      base = 16;
      digits.remove_prefix(2);
    }
    if (digits.empty()) return fail();
    std::uint32_t value = 0;
    for (const char d : digits) {
      std::uint32_t digit = 0;
      if (d >= '0' && d <= '9') {
        digit = static_cast<std::uint32_t>(d - '0');
      } else if (base == 16 && d >= 'a' && d <= 'f') {
        digit = static_cast<std::uint32_t>(d - 'a' + 10);
      } else if (base == 16 && d >= 'A' && d <= 'F') {
        digit = static_cast<std::uint32_t>(d - 'A' + 10);
      } else {
        return fail();
      }
      if (digit >= base) return fail();
      value = value * base + digit;
      // Checked after every digit, so a long run of digits fails before the value can overflow.
      if (value > 255) return fail();
    }
    return Escape{static_cast<std::uint8_t>(value), close - position + 1};
  }
  if (is_block_char(c)) {
    if (position + 2 >= text.size() || !is_block_char(byte_at(text, position + 2))) return fail();
    // The first character draws the left half and the second the right: an apostrophe then a colon
    // gives 1 and 3, so the code is 0x80 | 2 | 1 | 4 = 0x87.
    const std::uint8_t left = block_quarters(text[position + 1]);
    const std::uint8_t right = block_quarters(text[position + 2]);
    // Quarter bits: 2 top left, 8 bottom left, 1 top right, 4 bottom right.
    const std::uint8_t code = static_cast<std::uint8_t>(0x80 | ((left & 1) ? 2 : 0) | ((left & 2) ? 8 : 0) |
                                                        ((right & 1) ? 1 : 0) | ((right & 2) ? 4 : 0));
    return Escape{code, 3};
  }
  return fail();
}

// The ROM opens a DEF FN parameter's slot by moving the rest of the edit line up from the
// parameter's last character, and fills in only the 0x0E: the slot keeps the four bytes that
// lay there, the raw text from the second byte after the parameter on (the line's later
// numbers and slots are not in yet; the edit line ends in ENTER and 0x80), and the moved
// last character of the parameter at its end.
std::array<std::uint8_t, 5> parameter_slot(std::span<const std::uint8_t> raw, std::size_t after) {
  // `after` is the index just past the parameter and must be at least 1, because the last line
  // reads the byte before it. With ")=a" following parameter a, the slot is "=", "a", 0x0D, 0x80
  // and then "a".
  std::vector<std::uint8_t> following(raw.begin() + static_cast<std::ptrdiff_t>(after), raw.end());
  following.push_back(enter);
  following.push_back(0x80);
  std::array<std::uint8_t, 5> slot{};
  for (std::size_t k = 0; k < 4 && k + 1 < following.size(); ++k) slot[k] = following[k + 1];
  slot[4] = raw[after - 1];
  return slot;
}

bool is_plain(const LineCell& cell, std::uint8_t code) { return cell.kind == token_character && cell.value == code; }

}  // namespace

std::expected<LineTokens, LineError> tokenise_line(std::string_view text, bool basic_128k, bool stop_on_unknown) {
  LineTokens out;
  std::size_t pos = 0;
  while (pos < text.size() && is_blank(byte_at(text, pos))) ++pos;
  const std::size_t digits_start = pos;
  while (pos < text.size() && is_digit(byte_at(text, pos))) ++pos;
  // No digits means a line without a number, which is not an error; a typed 0 is refused.
  if (pos > digits_start) {
    const std::string_view digits = text.substr(digits_start, pos - digits_start);
    std::uint32_t value = 0;
    for (const char d : digits) {
      // The cap keeps a long number from wrapping into the valid range: 4294967306 would otherwise
      // come out as 10.
      value = std::min<std::uint32_t>(value * 10 + static_cast<std::uint32_t>(d - '0'), 100000);
    }
    if (value < 1 || value > 9999) return std::unexpected(LineError{line_error_line_number, std::string(digits)});
    out.number = static_cast<std::uint16_t>(value);
  }

  const std::span<const Keyword> view = keywords(basic_128k);
  bool in_string = false;
  bool in_rem = false;
  bool after_keyword = false;
  while (pos < text.size()) {
    if (!in_string && !in_rem) {
      const bool after_letter =
          !out.cells.empty() && out.cells.back().kind == token_character && is_letter(out.cells.back().value);
      std::size_t best_length = 0;
      const Keyword* best = nullptr;
      for (const Keyword& keyword : view) {
        // Keeps the tail of a name from turning into a keyword: the last two letters of "floor"
        // are not OR. Keywords that begin with a symbol may still follow a letter.
        if (after_letter && is_letter(static_cast<std::uint8_t>(keyword.text.front()))) continue;
        const std::size_t length = match_keyword(text, pos, keyword.text);
        // The match covering the most typed bytes wins, and the earlier table entry wins a tie.
        if (length > best_length) {
          best_length = length;
          best = &keyword;
        }
      }
      if (best != nullptr) {
        // One space before a keyword is dropped here and one after it further down, so "10 PRINT
        // a" yields just the token and the letter.
        if (!out.cells.empty() && is_plain(out.cells.back(), ' ')) out.cells.pop_back();
        out.cells.push_back(LineCell{best->code, token_keyword});
        pos += best_length;
        after_keyword = true;
        // Once set this stays set, because the keyword search is skipped for the rest of the line.
        in_rem = best->code == token_rem;
        continue;
      }
    }
    std::optional<std::uint8_t> code;
    std::size_t length = 1;
    // A quote produced by an escape is stored but does not open or close a string; only a typed
    // one does.
    bool typed = true;
    if (byte_at(text, pos) == '\\') {
      const auto escape = read_escape(text, pos);
      if (!escape) return std::unexpected(escape.error());
      code = escape->code;
      length = escape->length;
      typed = false;
    } else if (byte_at(text, pos) == '\t' && (in_string || in_rem)) {
      // Between words a tab is a blank; in text kept as written the Spectrum has none.
      code = std::nullopt;
    } else {
      const Character character = read_character(text, pos);
      code = character.code;
      length = character.length;
    }
    if (!code) {
      const std::string_view bytes = text.substr(pos, length);
      if (stop_on_unknown) return std::unexpected(LineError{line_error_character, std::string(bytes)});
      // Every skipped character is counted, but only the first is kept for the message.
      if (out.skipped++ == 0) out.first_skipped = std::string(bytes);
      pos += length;
      continue;
    }
    pos += length;
    if (*code == ' ' && after_keyword) {
      after_keyword = false;
      continue;
    }
    after_keyword = false;
    out.cells.push_back(LineCell{*code, token_character});
    if (typed && *code == '"' && !in_rem) in_string = !in_string;
  }
  return out;
}

std::expected<std::vector<std::uint8_t>, LineError> embed_number_forms(std::span<const LineCell> cells,
                                                                       const NumberFormFn& number_form) {
  std::vector<std::uint8_t> raw;
  raw.reserve(cells.size());
  // One byte per cell, so the same index serves both `raw` and `cells`.
  for (const LineCell& cell : cells) raw.push_back(cell.value);

  std::vector<std::uint8_t> out;
  out.reserve(raw.size() + 16);
  bool in_string = false;
  bool in_rem = false;
  bool in_identifier = false;
  int def_fn = 0;  // 0 none, 1 after DEF FN, 2 expecting a parameter, 3 after a parameter
  std::size_t i = 0;
  while (i < cells.size()) {
    const LineCell cell = cells[i];
    const bool plain = cell.kind == token_character;
    // Digits belonging to a name are not numbers: in "a1=10" only the 10 gets a form. A BIN token
    // starts a literal too, so its digits are handed to number_form together with it.
    const bool literal_start =
        (!plain && cell.value == token_bin) || (plain && (is_digit(cell.value) || cell.value == '.') && !in_identifier);
    if (!in_string && !in_rem && literal_start) {
      const std::span<const std::uint8_t> rest = std::span<const std::uint8_t>(raw).subspan(i);
      const std::optional<NumberForm> form = number_form ? number_form(rest) : std::nullopt;
      // A zero length would keep the loop from advancing, and one beyond `rest` would copy past
      // its end. A missing number_form callback ends up here as well.
      if (!form || form->length == 0 || form->length > rest.size()) {
        std::string detail;
        // Quotes at most eight characters from the literal on. After BIN the text stays empty,
        // since its first cell is a keyword.
        for (std::size_t j = i; j < cells.size() && cells[j].kind == token_character && detail.size() < 8; ++j) {
          detail.push_back(static_cast<char>(cells[j].value));
        }
        return std::unexpected(LineError{line_error_number, std::move(detail)});
      }
      out.insert(out.end(), rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(form->length));
      i += form->length;
      // Spaces after the literal go in front of the marker, so the five bytes come after the
      // digits and any blanks.
      while (i < cells.size() && is_plain(cells[i], ' ')) {
        out.push_back(' ');
        ++i;
      }
      out.push_back(number_marker);
      out.insert(out.end(), form->bytes.begin(), form->bytes.end());
      in_identifier = false;
      in_string = false;
      continue;
    }
    out.push_back(cell.value);
    ++i;
    if (!plain) {
      if (cell.value == token_rem) in_rem = true;
      if (cell.value == token_def_fn) def_fn = 1;
      in_identifier = false;
      continue;
    }
    if (in_rem) continue;
    if (cell.value == '"') {
      in_string = !in_string;
      // An opening quote is done here; a closing one falls through, so that it also ends any name
      // before it.
      if (in_string) continue;
    }
    if (in_string) continue;
    if (is_letter(cell.value)) {
      in_identifier = true;
    } else if (cell.value != ' ' && !is_digit(cell.value)) {
      // Spaces and digits leave the flag alone, so the 1 in "a 1" still counts as part of the
      // name.
      in_identifier = false;
    }
    // For DEF FN f(a,b$) the state goes to 2 at the bracket, 3 after a, 2 at the comma, 3 after b$
    // and 0 at the closing bracket. Letters in the expression that follows therefore get no slot.
    switch (def_fn) {
      case 1:
        if (cell.value == '(') def_fn = 2;
        break;
      case 2:
        if (is_letter(cell.value)) {
          // The $ belongs to the parameter, so the marker goes after it and `i` moves past it
          // before the slot is computed.
          if (i < cells.size() && is_plain(cells[i], '$')) {
            out.push_back('$');
            ++i;
          }
          out.push_back(number_marker);
          // Taken from `raw` and not from `out`, which already holds the forms inserted so far.
          const std::array<std::uint8_t, 5> slot = parameter_slot(raw, i);
          out.insert(out.end(), slot.begin(), slot.end());
          def_fn = 3;
          in_identifier = false;
        } else if (cell.value != ' ') {
          def_fn = 0;
        }
        break;
      case 3:
        if (cell.value == ',') {
          def_fn = 2;
        } else if (cell.value != ' ') {
          def_fn = 0;
        }
        break;
      default: break;
    }
  }
  out.push_back(enter);
  return out;
}

std::expected<std::vector<std::uint8_t>, LineError> frame_line(std::uint16_t number,
                                                               std::span<const std::uint8_t> bytes) {
  if (bytes.size() > 0xFFFF) return std::unexpected(LineError{line_error_too_long, {}});
  std::vector<std::uint8_t> line;
  line.reserve(bytes.size() + 4);
  line.push_back(static_cast<std::uint8_t>(number >> 8));
  line.push_back(static_cast<std::uint8_t>(number));
  line.push_back(static_cast<std::uint8_t>(bytes.size()));
  line.push_back(static_cast<std::uint8_t>(bytes.size() >> 8));
  line.insert(line.end(), bytes.begin(), bytes.end());
  return line;
}

}  // namespace plena::cores::spectrum
