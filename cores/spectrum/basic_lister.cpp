/*
 * Turns a stored BASIC program back into readable text. The image is cut into numbered lines,
 * stopping at the first malformed one. Each line is then reduced to keyword and character cells,
 * with the hidden number forms dropped, and the cells are written out with spaces around keywords
 * and escapes for codes that have no plain character.
 */
#include <fmt/format.h>

#include "cores/spectrum/basic_text.hpp"

namespace plena::cores::spectrum {

namespace {

constexpr std::uint8_t token_rem = 0xEA;
constexpr std::uint8_t number_marker = 0x0E;
constexpr std::uint8_t enter = 0x0D;
constexpr std::size_t number_form_size = 5;

// Left and right halves of a block graphic as the escape characters " '.:".
char block_half(bool top, bool bottom) { return top ? (bottom ? ':' : '\'') : (bottom ? '.' : ' '); }

// The pound sign and the backslash are tested before the printable range, which contains both
// codes.
void append_plain(std::string& out, std::uint8_t code, std::uint8_t first_token) {
  if (code == 0x7F) {
    out += "\\*";
  } else if (code == 0x60) {
    out += "\xC2\xA3";
  } else if (code == 0x5C) {
    out += "\\\\";
  } else if (code >= 0x20 && code <= 0x7E) {
    out.push_back(static_cast<char>(code));
  } else if (code >= 0x80 && code <= 0x8F) {
    out.push_back('\\');
    // Bits 1 and 3 are the left half, bits 0 and 2 the right: 0x86 gives a quote for upper left,
    // then a dot for lower right.
    out.push_back(block_half((code & 2) != 0, (code & 8) != 0));
    out.push_back(block_half((code & 1) != 0, (code & 4) != 0));
  } else if (code >= 0x90 && code < first_token) {
    out.push_back('\\');
    out.push_back(static_cast<char>(code - 0x2F));
  } else {
    out += fmt::format("\\{{{}}}", code);
  }
}

}  // namespace

std::vector<ProgramLine> split_program_lines(std::span<const std::uint8_t> image) {
  std::vector<ProgramLine> lines;
  std::uint64_t at = 0;
  while (image.size() - at >= 4) {
    const std::uint64_t length = image[at + 2] | static_cast<std::uint64_t>(image[at + 3]) << 8;
    // The length counts the closing ENTER, so zero is malformed. Bounding it by the bytes left
    // keeps `at` within the image, so the subtraction in the loop condition cannot wrap.
    if (length == 0 || length > image.size() - at - 4 || image[at + 4 + length - 1] != enter) break;
    lines.push_back(
        ProgramLine{static_cast<std::uint16_t>(image[at] << 8 | image[at + 1]), image.subspan(at + 4, length - 1)});
    at += 4 + length;
  }
  return lines;
}

std::string list_program(std::span<const std::uint8_t> image, bool basic_128k) {
  const std::uint8_t first_token = basic_128k ? first_keyword_128k : first_keyword_48k;
  std::string out;
  std::vector<LineCell> cells;
  for (const ProgramLine& line : split_program_lines(image)) {
    cells.clear();
    bool in_string = false;
    bool in_rem = false;
    for (std::size_t i = 0; i < line.text.size(); ++i) {
      const std::uint8_t code = line.text[i];
      const bool outside = !in_string && !in_rem;
      if (outside && code == number_marker) {
        // The hidden number never reaches past the line's own bytes.
        i += std::min(number_form_size, line.text.size() - i - 1);
        continue;
      }
      const bool token = outside && code >= first_token;
      cells.push_back(LineCell{code, token ? token_keyword : token_character});
      if (token && code == token_rem) in_rem = true;
      // A doubled quote inside a string flips this twice and leaves the string open.
      if (!token && code == '"' && !in_rem) in_string = !in_string;
    }
    std::string text = fmt::format("{}", line.number);
    if (!cells.empty() && cells.front().kind == token_keyword) text.push_back(' ');
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const LineCell cell = cells[i];
      if (cell.kind == token_keyword) {
        if (i != 0) text.push_back(' ');
        text += find_keyword(cell.value)->text;
        continue;
      }
      // A keyword followed by a keyword gets its one space from the branch above.
      if (i != 0 && cells[i - 1].kind == token_keyword) text.push_back(' ');
      append_plain(text, cell.value, first_token);
    }
    out += text;
    out.push_back('\n');
  }
  return out;
}

}  // namespace plena::cores::spectrum
