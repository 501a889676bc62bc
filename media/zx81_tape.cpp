#include "media/zx81_tape.hpp"

#include <vector>

#include "media/media_messages.hpp"

namespace plena::media {
namespace {

constexpr std::size_t max_name_codes = 32;
constexpr std::uint8_t letter_p = 53;
// A program starts at 0x4009 in memory (VERSN); E_LINE, the address after it, is its
// system variable at 0x4014.
constexpr std::size_t program_start = 0x4009;
constexpr std::size_t e_line_offset = 0x4014 - program_start;

TapeReadResult fail(std::int32_t code, std::string_view text) {
  return std::unexpected(FormatError{code, std::string(text)});
}

// The ZX81 ROM's bit shapes: four high pulses for a 0, nine for a 1, each 530 T-states
// with 520 low between them, then a long low gap. Every symbol starts high.
TapeSymbol zx81_symbol(int high_pulses) {
  TapeSymbol symbol{3, {}};
  for (int i = 0; i < high_pulses; ++i) {
    if (i != 0) symbol.pulses.push_back(520);
    symbol.pulses.push_back(530);
  }
  symbol.pulses.push_back(4689);
  return symbol;
}

// Bytes after a program are another program only when they start with a name (at most 32
// codes, the last with bit 7 set) followed by bytes; anything else stays with the program.
bool holds_next_program(std::span<const std::uint8_t> rest) {
  for (std::size_t i = 0; i < rest.size() && i < max_name_codes; ++i) {
    if ((rest[i] & 0x80) != 0) return i + 1 < rest.size();
  }
  return false;
}

}  // namespace

Tape build_zx81_signal(std::span<const std::uint8_t> tape_file) {
  GeneralBlock signal;
  signal.pause_ms = 3000;
  signal.data_symbols = {zx81_symbol(4), zx81_symbol(9)};
  signal.symbol_count = 8 * static_cast<std::uint64_t>(tape_file.size());
  signal.bits_per_symbol = 1;
  signal.data_stream.assign(tape_file.begin(), tape_file.end());
  Tape tape;
  tape.emplace_back(PauseBlock{1000});
  tape.emplace_back(std::move(signal));
  return tape;
}

TapeReadResult read_zx81_program(std::span<const std::uint8_t> bytes, std::string_view name) {
  if (bytes.empty()) return fail(format_invalid, msg::p_empty);
  if (bytes.size() > zx81_max_program) return fail(format_limit, msg::p_too_big);
  const std::size_t dot = name.rfind('.');
  const std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
  std::vector<std::uint8_t> file;
  for (const char raw : stem) {
    if (file.size() == max_name_codes) break;
    const char c = raw >= 'a' && raw <= 'z' ? static_cast<char>(raw - 32) : raw;
    // '#' stands for the pound sign in the charset and cannot be typed into a name.
    if (c == '#') continue;
    if (c == '?') {
      file.push_back(15);
      continue;
    }
    const std::size_t code = ZX81_CHARSET.find(c);
    if (code != std::string_view::npos) file.push_back(static_cast<std::uint8_t>(code));
  }
  if (file.empty()) file.push_back(letter_p);
  file.back() |= 0x80;
  file.insert(file.end(), bytes.begin(), bytes.end());
  return build_zx81_signal(file);
}

TapeReadResult read_p81(std::span<const std::uint8_t> bytes, std::string_view /*name*/) {
  // Programs saved one after the other follow each other in the file: each one ends where
  // its E_LINE says, the first byte after it in memory.
  Tape tape;
  std::size_t start = 0;
  do {
    std::size_t end = start;
    while (end < bytes.size() && (bytes[end] & 0x80) == 0) ++end;
    if (end == bytes.size()) return fail(format_invalid, msg::p81_name_unterminated);
    if (end + 1 == bytes.size()) return fail(format_invalid, msg::p81_no_program);
    const std::size_t program = end + 1;
    std::size_t length = bytes.size() - program;
    if (length > e_line_offset + 1) {
      const std::size_t e_line = bytes[program + e_line_offset] | bytes[program + e_line_offset + 1] << 8;
      if (e_line > program_start + e_line_offset + 1 && e_line - program_start < length &&
          holds_next_program(bytes.subspan(program + (e_line - program_start)))) {
        length = e_line - program_start;
      }
    }
    if (length > zx81_max_program) return fail(format_limit, msg::p81_too_big);
    for (TapeBlock& block : build_zx81_signal(bytes.subspan(start, program + length - start))) {
      tape.push_back(std::move(block));
    }
    start = program + length;
  } while (start < bytes.size());
  return tape;
}

TapeWriteResult write_p81(std::span<const std::uint8_t> loaded, std::span<const DataBlock> blocks) {
  std::vector<std::uint8_t> out(loaded.begin(), loaded.end());
  for (const DataBlock& block : blocks) out.insert(out.end(), block.data.begin(), block.data.end());
  return out;
}

std::string zx81_text_to_ascii(std::span<const std::uint8_t> codes) {
  std::string out;
  for (const std::uint8_t raw : codes) {
    const std::uint8_t code = raw & 0x7F;
    if (code >= 64)
      out += '?';
    else if (code == 12)
      out += "\xC2\xA3";
    else
      out += ZX81_CHARSET[code];
  }
  return out;
}

}  // namespace plena::media
