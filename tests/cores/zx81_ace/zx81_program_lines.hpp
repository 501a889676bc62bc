#pragma once
// ZX81 BASIC lines written as the ROM stores them, put into the .p file of a machine that has
// just started: for programs whose keywords no typed text reaches (THEN, INKEY$ and the other
// shifted or function keys have no character of their own).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "cores/zx81_ace/zx81_ace_core.hpp"
#include "media/zx81_tape.hpp"

namespace plena::cores::zx81_ace::test {

using Zx81Bytes = std::vector<std::uint8_t>;

namespace zx81_token {
inline constexpr std::uint8_t inkey = 0x41;
inline constexpr std::uint8_t quote = 0x0B;
inline constexpr std::uint8_t equals = 0x14;
inline constexpr std::uint8_t semicolon = 0x19;
inline constexpr std::uint8_t not_equal = 0xDD;
inline constexpr std::uint8_t then = 0xDE;
inline constexpr std::uint8_t slow = 0xE4;
inline constexpr std::uint8_t fast = 0xE5;
inline constexpr std::uint8_t stop = 0xE3;
inline constexpr std::uint8_t go_to = 0xEC;
inline constexpr std::uint8_t for_ = 0xEB;
inline constexpr std::uint8_t to = 0xDF;
inline constexpr std::uint8_t next = 0xF3;
inline constexpr std::uint8_t let = 0xF1;
inline constexpr std::uint8_t print = 0xF5;
inline constexpr std::uint8_t save = 0xF8;
inline constexpr std::uint8_t cls = 0xFB;
inline constexpr std::uint8_t rand = 0xF9;
inline constexpr std::uint8_t if_ = 0xFA;
inline constexpr std::uint8_t rem = 0xEA;
inline constexpr std::uint8_t peek = 0xD3;
inline constexpr std::uint8_t usr = 0xD4;
}  // namespace zx81_token

// Characters of the ZX81's own set (capitals, digits, the symbols it has), in its codes.
inline Zx81Bytes zx81_chars(std::string_view text) {
  Zx81Bytes bytes;
  for (const char c : text) bytes.push_back(static_cast<std::uint8_t>(media::ZX81_CHARSET.find(c)));
  return bytes;
}

// A whole number as a line holds it: its digits, then 0x7E and its five-byte form.
inline Zx81Bytes zx81_number(std::uint32_t value) {
  Zx81Bytes bytes = zx81_chars(std::to_string(value));
  bytes.push_back(0x7E);
  if (value == 0) {
    bytes.insert(bytes.end(), 5, 0);
    return bytes;
  }
  unsigned exponent = 0;
  while ((value >> exponent) != 0) ++exponent;
  // The mantissa's first bit is always 1 and holds the sign's place (0: positive).
  const std::uint32_t mantissa = (value << (32 - exponent)) & 0x7FFFFFFF;
  bytes.push_back(static_cast<std::uint8_t>(0x80 + exponent));
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(mantissa >> shift));
  return bytes;
}

// One line: its number (high byte first), the length of the rest, the rest and NEWLINE.
inline Zx81Bytes zx81_line(std::uint16_t number, std::initializer_list<Zx81Bytes> parts) {
  Zx81Bytes body;
  for (const Zx81Bytes& part : parts) body.insert(body.end(), part.begin(), part.end());
  body.push_back(0x76);
  Zx81Bytes line = {static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number),
                    static_cast<std::uint8_t>(body.size()), static_cast<std::uint8_t>(body.size() >> 8)};
  line.insert(line.end(), body.begin(), body.end());
  return line;
}

// The .p file of a ZX81 that started on the real ROM, with `lines` as its program: they go
// in at PROG (0x407D) and every system variable that points past it moves up by their size.
// Empty when the ROM is absent from the test data.
inline Zx81Bytes zx81_program_file_with(const std::vector<Zx81Bytes>& lines) {
  RecordingHost host;
  if (!add_real_roms(host, "zx81")) return {};
  Zx81AceCore core("zx81", host);
  core.run_frames(200);
  Zx81Bytes file = zx81_program_file(core);
  Zx81Bytes program;
  for (const Zx81Bytes& line : lines) program.insert(program.end(), line.begin(), line.end());
  constexpr std::uint16_t prog = 0x407D;
  constexpr std::uint16_t base = 0x4009;
  // D_FILE, DF_CC, VARS, DEST, E_LINE, CH_ADD, X_PTR, STKBOT, STKEND and NXTLIN.
  for (const std::uint16_t pointer : {0x400C, 0x400E, 0x4010, 0x4012, 0x4014, 0x4016, 0x4018, 0x401A, 0x401C, 0x4029}) {
    const std::size_t at = pointer - base;
    const auto value = static_cast<std::uint16_t>(file[at] | file[at + 1] << 8);
    if (value < prog) continue;
    const auto moved = static_cast<std::uint16_t>(value + program.size());
    file[at] = static_cast<std::uint8_t>(moved);
    file[at + 1] = static_cast<std::uint8_t>(moved >> 8);
  }
  file.insert(file.begin() + (prog - base), program.begin(), program.end());
  return file;
}

// The .p file a program makes of itself with its first line SAVE "P": once loaded by LOAD "",
// the ROM goes on with the line after it (NXTLIN), so the program starts by itself. It clears
// the screen first, the print position being where the editor left it.
inline Zx81Bytes zx81_self_starting_file(const std::vector<Zx81Bytes>& lines) {
  const Zx81Bytes save = zx81_line(1, {{zx81_token::save, zx81_token::quote}, zx81_chars("P"), {zx81_token::quote}});
  std::vector<Zx81Bytes> numbered = {save, zx81_line(2, {{zx81_token::cls}})};
  numbered.insert(numbered.end(), lines.begin(), lines.end());
  Zx81Bytes file = zx81_program_file_with(numbered);
  if (file.empty()) return file;
  constexpr std::size_t next_line = 0x4029 - 0x4009;
  const auto after_save = static_cast<std::uint16_t>(0x407D + save.size());
  file[next_line] = static_cast<std::uint8_t>(after_save);
  file[next_line + 1] = static_cast<std::uint8_t>(after_save >> 8);
  return file;
}

}  // namespace plena::cores::zx81_ace::test
