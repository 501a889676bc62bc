#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace plena {

// A decoded picture: rows from the top, four bytes a pixel in the order red, green, blue,
// alpha, no padding.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// The largest picture decode_png accepts (2048 × 2048), far above the program's own
// pictures, so that a forged header cannot make it allocate hundreds of megabytes.
inline constexpr std::uint64_t png_max_pixels = std::uint64_t{1} << 22;

// Decodes a PNG file of any colour type and depth to RGBA; none when the bytes are not a
// whole, valid PNG (every chunk inside the bytes, up to IEND) or the picture is larger
// than png_max_pixels.
std::optional<RgbaImage> decode_png(std::span<const std::uint8_t> bytes) noexcept;

}  // namespace plena
