#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plena::cores::spectrum::test {

// The 24 text lines of a Spectrum screen (6912 bytes), each cell matched against the
// character set of a ROM at 0x3D00 (characters 0x20 to 0x7F; 0x7F is the copyright sign).
// A cell that matches no character, in ink or inverted, reads '?'.
inline std::vector<std::string> screen_text(std::span<const std::uint8_t> screen, std::span<const std::uint8_t> rom) {
  std::vector<std::string> lines;
  for (unsigned row = 0; row < 24; ++row) {
    std::string line;
    for (unsigned column = 0; column < 32; ++column) {
      std::array<std::uint8_t, 8> cell{};
      for (unsigned y = 0; y < 8; ++y) {
        const unsigned pixel_line = row * 8 + y;
        cell[y] = screen[(pixel_line & 0xC0) * 32 + (pixel_line & 7) * 256 + (pixel_line & 0x38) * 4 + column];
      }
      std::string found = "?";
      for (unsigned code = 0x20; code < 0x80; ++code) {
        bool plain = true;
        bool inverted = true;
        for (unsigned y = 0; y < 8; ++y) {
          const std::uint8_t glyph = rom[0x3D00 + (code - 0x20) * 8 + y];
          plain = plain && glyph == cell[y];
          inverted = inverted && static_cast<std::uint8_t>(~glyph) == cell[y];
        }
        if (plain || inverted) {
          found = code == 0x7F ? "\u00A9" : std::string(1, static_cast<char>(code));
          break;
        }
      }
      line += found;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace plena::cores::spectrum::test
