// The text a running machine shows in the window's last frame, read cell by cell against
// the character set of its own ROM, as a person reads it.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/window_app.hpp"

namespace plena::frontend {

// A character set: 8 rows of 8 ink bits per character, and the text each character reads as.
struct CellFont {
  std::vector<std::array<std::uint8_t, 8>> glyphs;
  std::string_view charset;  // one character per glyph
  bool light_ink = false;    // ink is the light colour, paper the dark one
};

// The font of `count` characters stored in `rom` from `offset`, 8 bytes each.
inline std::vector<std::array<std::uint8_t, 8>> rom_glyphs(std::span<const std::uint8_t> rom, std::size_t offset,
                                                           std::size_t count) {
  std::vector<std::array<std::uint8_t, 8>> glyphs;
  for (std::size_t n = 0; n < count && offset + n * 8 + 8 <= rom.size(); ++n) {
    std::array<std::uint8_t, 8> glyph{};
    for (std::size_t y = 0; y < 8; ++y) glyph[y] = rom[offset + n * 8 + y];
    glyphs.push_back(glyph);
  }
  return glyphs;
}

// The screen rectangle as `rows` lines of `columns` cells; an inverse cell reads as its
// plain character, one that matches nothing as '?'; trailing spaces are dropped. Empty
// while no frame with a screen has been shown.
inline std::vector<std::string> screen_cell_lines(const WindowApp& app, const CellFont& font, std::uint32_t columns,
                                                  std::uint32_t rows) {
  if (!app.running_session()) return {};
  const VideoFrame& frame = app.running_session()->frame_buffers.front_frame();
  if (!app.host_window().video().screen() || frame.pixel_format != 1 || frame.width == 0) return {};
  const ScreenRect& rect = *app.host_window().video().screen();
  const std::uint32_t step_x = rect.width / (columns * 8);
  const std::uint32_t step_y = rect.height / (rows * 8);
  if (step_x == 0 || step_y == 0 || rect.x + rect.width > frame.width || rect.y + rect.height > frame.height) return {};
  std::vector<std::string> lines;
  for (std::uint32_t row = 0; row < rows; ++row) {
    std::string line;
    for (std::uint32_t column = 0; column < columns; ++column) {
      std::array<std::uint8_t, 8> cell{};
      for (std::uint32_t y = 0; y < 8; ++y) {
        for (std::uint32_t x = 0; x < 8; ++x) {
          const std::size_t at = std::size_t{rect.y + (row * 8 + y) * step_y} * frame.pitch +
                                 std::size_t{rect.x + (column * 8 + x) * step_x} * 4;
          const bool light = frame.pixels[at] + frame.pixels[at + 1] + frame.pixels[at + 2] >= 3 * 0x80;
          if (light == font.light_ink) cell[y] |= static_cast<std::uint8_t>(0x80 >> x);
        }
      }
      char shown = '?';
      for (std::size_t n = 0; n < font.glyphs.size() && n < font.charset.size() && shown == '?'; ++n) {
        bool inverse = true;
        for (unsigned y = 0; y < 8; ++y) inverse = inverse && cell[y] == static_cast<std::uint8_t>(~font.glyphs[n][y]);
        if (cell == font.glyphs[n] || inverse) shown = font.charset[n];
      }
      line += shown;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

inline std::string joined_lines(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) {
    if (!line.empty()) all += (all.empty() ? "" : "|") + line;
  }
  return all;
}

}  // namespace plena::frontend
