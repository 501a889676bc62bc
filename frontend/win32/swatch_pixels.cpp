/*
 * Turns an icon's rows of colour characters into a square pixel buffer, enlarging each character
 * to a solid block.
 */
#include "frontend/win32/swatch_pixels.hpp"

#include <algorithm>
#include <cstddef>

#include "ui/icons.hpp"

namespace plena::frontend::win32 {

// Rounds to the nearest multiple of 96: 120 gives 168 / 96 = 1. The floor of 1 covers values under
// 48.
int icon_scale(int dpi) noexcept { return std::max(1, (dpi + 48) / 96); }

std::vector<std::uint32_t> swatch_pixels(std::uint8_t icon, int scale) {
  const std::size_t cell = static_cast<std::size_t>(std::max(1, scale));
  const std::size_t side = icon_side * cell;
  std::vector<std::uint32_t> pixels(side * side, swatch_magenta);
  const IconRows& rows = icon_rows(icon);
  for (std::size_t r = 0; r < icon_side; ++r) {
    const std::string_view row = rows[r];
    // A short row leaves its remaining cells magenta; extra characters are ignored.
    for (std::size_t c = 0; c < row.size() && c < icon_side; ++c) {
      const IconColor colour = icon_color(row[c]);
      if (colour.opaque == 0) continue;
      const std::uint32_t rgb = (std::uint32_t{colour.red} << 16) | (std::uint32_t{colour.green} << 8) | colour.blue;
      for (std::size_t y = r * cell; y < (r + 1) * cell; ++y) {
        std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(y * side + c * cell), cell, rgb);
      }
    }
  }
  return pixels;
}

}  // namespace plena::frontend::win32
