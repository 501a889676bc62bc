/*
 * Checks how icons made of letter rows become square pixel buffers. The window's DPI gives a whole
 * scale, and each icon cell then becomes a block of scale by scale pixels. Letters with an opaque
 * colour are drawn as red, green, blue from the high byte down, and the rest become magenta.
 */
#include "frontend/win32/swatch_pixels.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "ui/icons.hpp"

namespace plena::frontend::win32 {
namespace {

TEST(IconScale, FollowsTheWindowDpiInWholeSteps) {
  // The scale is DPI / 96 rounded to the nearest whole, halves up, and at least 1: 143 gives 1.49
  // and so 1, 144 gives 1.5 and so 2, 240 gives 2.5 and so 3.
  const std::pair<int, int> cases[] = {{0, 1}, {96, 1}, {120, 1}, {143, 1}, {144, 2}, {192, 2}, {240, 3}, {288, 3}};
  for (const auto& [dpi, scale] : cases) EXPECT_EQ(icon_scale(dpi), scale) << dpi;
}

// The buffer carries no width, so it is found as the square root of the pixel count: 1024 pixels
// give 32.
std::size_t side_of(const std::vector<std::uint32_t>& pixels) {
  return static_cast<std::size_t>(std::lround(std::sqrt(static_cast<double>(pixels.size()))));
}

TEST(SwatchPixels, ScalesOneTwoAndThreeGiveSixteenThirtyTwoAndFortyEightPixels) {
  for (const auto& [scale, side] : {std::pair{1, 16u}, {2, 32u}, {3, 48u}}) {
    const auto pixels = swatch_pixels(4, scale);
    EXPECT_EQ(pixels.size(), side * side) << scale;
  }
  EXPECT_EQ(swatch_pixels(4, 0).size(), 256u);  // a scale below 1 draws at 1
}

TEST(SwatchPixels, CellsTakeThePaletteColourAndEmptyCellsAreMagenta) {
  for (int scale = 1; scale <= 3; ++scale) {
    const auto pixels = swatch_pixels(4, scale);
    const std::size_t side = side_of(pixels);
    // At scale 2 the side is 32, so cell (4, 3) starts at pixel 3 × 2 × 32 + 4 × 2 = 200. The
    // lambda returns a value, which rules out the ASSERT macros inside it.
    auto cell = [&](std::size_t x, std::size_t y) {
      // Every pixel of the cell's square has the cell's colour.
      const std::uint32_t first = pixels[y * scale * side + x * scale];
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx)
          EXPECT_EQ(pixels[(y * scale + dy) * side + x * scale + dx], first) << x << "," << y << " scale " << scale;
      return first;
    };
    EXPECT_EQ(cell(4, 3), 0x0000FFu);  // b
    EXPECT_EQ(cell(5, 4), 0x000080u);  // B
    EXPECT_EQ(cell(3, 2), 0x000000u);  // k
    EXPECT_EQ(cell(0, 0), swatch_magenta);
    EXPECT_EQ(cell(7, 8), swatch_magenta);
  }
}

TEST(SwatchPixels, EveryOpaqueLetterOfEveryIconIsDrawn) {
  for (std::uint8_t icon = 0; icon < icon_count; ++icon) {
    const auto pixels = swatch_pixels(icon, 1);
    const IconRows& rows = icon_rows(icon);
    for (std::size_t r = 0; r < icon_side; ++r) {
      for (std::size_t c = 0; c < icon_side; ++c) {
        // A row may be shorter than the icon; the columns it lacks count as transparent.
        const IconColor colour = c < rows[r].size() ? icon_color(rows[r][c]) : IconColor{};
        const std::uint32_t want =
            colour.opaque != 0 ? (std::uint32_t{colour.red} << 16) | (std::uint32_t{colour.green} << 8) | colour.blue
                               : swatch_magenta;
        ASSERT_EQ(pixels[r * icon_side + c], want) << "icon " << int{icon} << " cell " << c << "," << r;
      }
    }
  }
}

}  // namespace
}  // namespace plena::frontend::win32
