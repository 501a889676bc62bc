#pragma once
#include <cstdint>
#include <vector>

namespace plena::frontend::win32 {

// The colour of transparent icon cells, which the image list masks out.
inline constexpr std::uint32_t swatch_magenta = 0xFF00FF;

// The whole-number icon scale for a window's DPI, so icons stay crisp: 96 DPI gives 1,
// 144 and 192 give 2, 240 gives 3.
int icon_scale(int dpi) noexcept;

// One swatch icon drawn at `scale` (at least 1): (16 × scale)² pixels, rows from the top,
// each 0x00RRGGBB (a top-down 32-bit DIB's order), magenta where the icon is transparent.
std::vector<std::uint32_t> swatch_pixels(std::uint8_t icon, int scale);

}  // namespace plena::frontend::win32
