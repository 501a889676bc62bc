#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "media/zx81_tape.hpp"

namespace plena::cores::zx81_ace::test {

using PeekFn = std::function<std::uint8_t(std::uint16_t)>;

// The ZX81's display file (from D_FILE at 0x400C) as 24 lines of text, trailing spaces
// dropped; inverse characters are written in lower case so the cursor shows as "k" or "l".
inline std::vector<std::string> zx81_screen_text(const PeekFn& peek) {
  std::vector<std::string> lines;
  std::uint16_t at = static_cast<std::uint16_t>(peek(0x400C) | peek(0x400D) << 8);
  for (int row = 0; row < 24; ++row) {
    std::string line;
    if (peek(at) != 0x76) break;
    ++at;
    for (int column = 0; column < 33 && peek(at) != 0x76; ++column, ++at) {
      const std::uint8_t code = peek(at);
      char c = media::ZX81_CHARSET[code & 0x3F];
      if ((code & 0x40) != 0) c = '?';
      if ((code & 0x80) != 0 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      line += c;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The Ace's 24 x 32 screen RAM (0x2400) as text; bit 7 (inverse) is dropped and codes
// outside 0x20 to 0x7E read '.'.
inline std::vector<std::string> ace_screen_text(const PeekFn& peek) {
  std::vector<std::string> lines;
  for (int row = 0; row < 24; ++row) {
    std::string line;
    for (int column = 0; column < 32; ++column) {
      const std::uint8_t code = peek(static_cast<std::uint16_t>(0x2400 + row * 32 + column)) & 0x7F;
      line += code >= 0x20 && code < 0x7F ? static_cast<char>(code) : '.';
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

inline std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) {
    if (!line.empty()) all += (all.empty() ? "" : "|") + line;
  }
  return all;
}

}  // namespace plena::cores::zx81_ace::test
