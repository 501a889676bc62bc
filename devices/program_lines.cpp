/*
 * Prepares a program listing for typing: cuts the text into lines that remember where they came
 * from, reads the number a line begins with and supplies missing ones. The same number reader
 * decides whether a text counts as a program and which lines number_lines leaves alone, so the two
 * agree on what a numbered line is.
 */
#include "devices/program_lines.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace plena {

std::vector<NumberedLine> split_text_lines(std::string_view text) {
  std::vector<NumberedLine> lines;
  std::uint32_t counter = 0;
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", position);
    const std::string_view line =
        text.substr(position, end == std::string_view::npos ? std::string_view::npos : end - position);
    ++counter;
    if (line.find_first_not_of(" \t") != std::string_view::npos) lines.push_back({counter, std::string(line)});
    if (end == std::string_view::npos) break;
    position = end + 1;
    // Without this step the LF of a CR LF pair would count as a blank line of its own.
    if (text[end] == '\r' && position < text.size() && text[position] == '\n') ++position;
  }
  return lines;
}

std::optional<std::uint32_t> read_line_number(std::string_view line) {
  std::size_t position = line.find_first_not_of(" \t");
  if (position == std::string_view::npos) return std::nullopt;
  std::uint64_t value = 0;
  std::size_t digits = 0;
  for (; position < line.size() && line[position] >= '0' && line[position] <= '9'; ++position, ++digits) {
    value = value * 10 + static_cast<std::uint64_t>(line[position] - '0');
    // Tested at each digit, so value fits 32 bits before the next multiplication and the 64-bit
    // sum cannot wrap.
    if (value > UINT32_MAX) return std::nullopt;
  }
  if (digits == 0) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

TypedCharacters count_typed_characters(std::string_view text) {
  TypedCharacters count;
  std::size_t position = 0;
  while (position < text.size()) {
    const auto lead = static_cast<unsigned char>(text[position]);
    std::size_t length = 1;
    if ((lead & 0xE0) == 0xC0) {
      length = 2;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
    }
    if (lead == '\r') ++count.carriage_returns;
    ++count.characters;
    // A sequence cut short ends the loop exactly at the text's end.
    position += std::min(length, text.size() - position);
  }
  return count;
}

bool starts_with_line_number(std::string_view text) {
  const auto lines = split_text_lines(text);
  return !lines.empty() && read_line_number(lines.front().text).has_value();
}

std::optional<TypingIssue> number_lines(std::span<NumberedLine> lines, const LineNumbering& numbering,
                                        std::uint32_t highest) {
  // 64 bits: start and step are at most 32 bits each, so the count cannot wrap.
  std::uint64_t next = numbering.start;
  for (NumberedLine& line : lines) {
    if (const auto number = read_line_number(line.text)) {
      next = std::uint64_t{*number} + numbering.step;
      continue;
    }
    if (next > highest) return TypingIssue{line.source_line, TypingIssueCode::line_number, fmt::format("{}", next)};
    line.text = fmt::format("{} {}", next, line.text);
    next += numbering.step;
  }
  return std::nullopt;
}

}  // namespace plena
