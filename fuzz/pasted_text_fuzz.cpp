#include <cstddef>
#include <cstdint>
#include <span>

#include "devices/program_lines.hpp"
#include "util/text_decode.hpp"

// A pasted text or a text file on its way to the typist: decoded, cut into lines and
// counted, whatever its bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = plena::decode_text(std::span(data, size));
  if (!plena::is_valid_utf8(text)) __builtin_trap();
  const auto lines = plena::split_text_lines(text);
  const auto count = plena::count_typed_characters(text);
  if (count.characters > text.size() || count.carriage_returns > count.characters) __builtin_trap();
  if (lines.size() > count.characters) __builtin_trap();
  std::uint32_t previous = 0;
  for (const auto& line : lines) {
    if (line.source_line <= previous || line.text.empty()) __builtin_trap();
    previous = line.source_line;
  }
  (void)plena::starts_with_line_number(text);
  return 0;
}
