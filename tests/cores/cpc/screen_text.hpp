#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cores/cpc/cpc_machine.hpp"
#include "cores/cpc/pixels.hpp"

namespace plena::cores::cpc::test {

// The 25 lines of a mode 1 screen of 40 columns as text: each cell's pixels (any pen but
// pen 0 lit) matched against the character set of the lower ROM at 0x3800, in ink or
// inverted. A cell that matches no character from 0x20 to 0x7E reads '?'.
inline std::vector<std::string> screen_text(const CpcMachine& machine, std::span<const std::uint8_t> lower_rom) {
  const Crtc& crtc = machine.crtc;
  const unsigned base = (crtc.r[12] & 0x30u) << 10;
  const unsigned offset = ((crtc.r[12] & 3u) << 8 | crtc.r[13]) * 2;
  std::vector<std::string> lines;
  for (unsigned row = 0; row < 25; ++row) {
    std::string line;
    for (unsigned column = 0; column < 40; ++column) {
      std::array<std::uint8_t, 8> cell{};
      for (unsigned y = 0; y < 8; ++y) {
        for (unsigned half = 0; half < 2; ++half) {
          const unsigned address = base + y * 0x800 + ((offset + (row * 40 + column) * 2 + half) & 0x7FF);
          const PixelPens pens = decode_pixels(1, machine.memory[address]);
          for (unsigned x = 0; x < 4; ++x) {
            if (pens.pen[x] != 0) cell[y] |= static_cast<std::uint8_t>(0x80 >> (half * 4 + x));
          }
        }
      }
      char found = '?';
      for (unsigned code = 0x20; code < 0x7F; ++code) {
        bool plain = true;
        bool inverted = true;
        for (unsigned y = 0; y < 8; ++y) {
          const std::uint8_t glyph = lower_rom[0x3800 + code * 8 + y];
          plain = plain && glyph == cell[y];
          inverted = inverted && static_cast<std::uint8_t>(~glyph) == cell[y];
        }
        if (plain || inverted) {
          found = static_cast<char>(code);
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

inline bool shows(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace plena::cores::cpc::test
