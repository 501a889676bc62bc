#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "devices/typing_options.hpp"
#include "devices/typing_status.hpp"

namespace plena {

// A non-blank line of a program text with its 1-based line in the text.
struct NumberedLine {
  std::uint32_t source_line = 0;
  std::string text;
  bool operator==(const NumberedLine&) const = default;
};

// The lines holding something other than blanks and tabs, unchanged. CR LF ends one line;
// any other CR or LF ends one by itself; a final terminator adds no line.
std::vector<NumberedLine> split_text_lines(std::string_view text);

// The decimal number after leading blanks and tabs, when it fits 32 bits.
std::optional<std::uint32_t> read_line_number(std::string_view line);

// The characters of a UTF-8 text as a typist counts them: a lead byte 110xxxxx, 1110xxxx
// or 11110xxx starts a character of 2, 3 or 4 bytes, any other byte is one character,
// and a sequence the text cuts short is one character. Carriage returns are counted
// apart, since typing turns them into the line ends the machine expects.
struct TypedCharacters {
  std::uint64_t characters = 0;  // carriage returns included
  std::uint64_t carriage_returns = 0;
};
TypedCharacters count_typed_characters(std::string_view text);

// Whether the first non-blank line starts with a line number: a pasted program, not text.
bool starts_with_line_number(std::string_view text);

// Gives the lines without a number the next one ("{} {}"); a numbered line sets where
// the count goes on. Stops at a number above `highest` with a line_number issue, leaving
// the lines before it numbered.
std::optional<TypingIssue> number_lines(std::span<NumberedLine> lines, const LineNumbering& numbering,
                                        std::uint32_t highest);

}  // namespace plena
