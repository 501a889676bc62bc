#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cores/spectrum/basic_numbers.hpp"
#include "cores/spectrum/spectrum_keywords.hpp"

// Spectrum BASIC program text: tokenising a typed line, the bytes it is stored as, and
// listing a program image back as text.
namespace plena::cores::spectrum {

// One character of a tokenised line; a keyword token has the kind token_keyword.
using LineCell = TokenCell;

struct LineTokens {
  std::optional<std::uint16_t> number;
  std::vector<LineCell> cells;
  std::uint64_t skipped = 0;
  std::string first_skipped;  // the UTF-8 bytes of the first skipped character
};

// The failure of a stage; the codes are those of the typing issues.
struct LineError {
  std::uint8_t code = 0;
  std::string detail;
  bool operator==(const LineError&) const = default;
};

inline constexpr std::uint8_t line_error_character = 1;
inline constexpr std::uint8_t line_error_escape = 2;
inline constexpr std::uint8_t line_error_line_number = 3;
inline constexpr std::uint8_t line_error_number = 4;
inline constexpr std::uint8_t line_error_too_long = 5;

struct ProgramLine {
  std::uint16_t number = 0;
  std::span<const std::uint8_t> text;  // between the length field and the ENTER byte
};

std::expected<LineTokens, LineError> tokenise_line(std::string_view text, bool basic_128k, bool stop_on_unknown);

// The line bytes ending in ENTER, with 0x0E and five bytes after every numeric literal
// and after every parameter of a DEF FN the five bytes the ROM leaves in its slot.
std::expected<std::vector<std::uint8_t>, LineError> embed_number_forms(std::span<const LineCell> cells,
                                                                       const NumberFormFn& number_form);

// The line as the ROM stores it: number big-endian, length little-endian, the bytes.
std::expected<std::vector<std::uint8_t>, LineError> frame_line(std::uint16_t number,
                                                               std::span<const std::uint8_t> bytes);

std::vector<ProgramLine> split_program_lines(std::span<const std::uint8_t> image);

std::string list_program(std::span<const std::uint8_t> image, bool basic_128k);

}  // namespace plena::cores::spectrum
