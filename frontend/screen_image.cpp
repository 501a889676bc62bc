/*
 * Works out the shape in which a frame is shown and writes frames as BMP images in that shape.
 * visible_rect gives the crop with its border, which display_aspect uses to give the visible part,
 * not the whole frame, a 4:3 shape. encode_with_aspect turns an aspect into pixel sizes by
 * enlarging one side.
 */
#include "frontend/screen_image.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plena::frontend {

CropRect visible_rect(const ScreenCrop& crop, std::uint32_t width, std::uint32_t height) {
  const CropRect whole{0, 0, width, height};
  if (!crop.valid) return whole;
  // The values are unsigned, so the comparison must come before the subtraction: x 8 with border
  // 16 gives 0 instead of wrapping.
  const std::uint64_t left = crop.x > crop.border ? crop.x - crop.border : 0;
  const std::uint64_t top = crop.y > crop.border ? crop.y - crop.border : 0;
  const std::uint64_t right = std::min<std::uint64_t>(std::uint64_t{crop.x} + crop.width + crop.border, width);
  const std::uint64_t bottom = std::min<std::uint64_t>(std::uint64_t{crop.y} + crop.height + crop.border, height);
  // A crop lying wholly outside the frame, or an empty one, falls back to the whole frame.
  if (right <= left || bottom <= top) return whole;
  return {static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top), static_cast<std::uint32_t>(right - left),
          static_cast<std::uint32_t>(bottom - top)};
}

double display_aspect(config::AspectMode mode, double frame_aspect, std::uint32_t width, std::uint32_t height,
                      const CropRect& visible) {
  if (width == 0 || height == 0) return frame_aspect;
  const double ratio = static_cast<double>(width) / height;
  if (mode == config::AspectMode::square) return ratio;
  if (mode == config::AspectMode::ratio_4_3 && visible.width != 0 && visible.height != 0) {
    // For a 384x272 frame with 320x200 visible, this gives 1.412 * 1.333 / 1.6, about 1.176 for
    // the whole frame, at which the visible part measures 4:3.
    return ratio * (4.0 / 3.0) / (static_cast<double>(visible.width) / visible.height);
  }
  return frame_aspect > 0 ? frame_aspect : ratio;
}

std::expected<std::vector<std::uint8_t>, std::string> encode_with_aspect(double aspect, std::uint32_t full_width,
                                                                         std::uint32_t full_height,
                                                                         const VideoFrame& frame) {
  std::uint32_t width = frame.width;
  std::uint32_t height = frame.height;
  if (aspect > 0 && full_width > 0 && full_height > 0 && width > 0 && height > 0) {
    // Shape of one pixel, width over height. A 640x200 frame at 4:3 gives 0.417, so the height
    // grows by 2.4 to 480. Only enlarging means no line or column is dropped.
    const double pixel = aspect / (static_cast<double>(full_width) / full_height);
    double factor = pixel < 1 ? 1 / pixel : pixel;
    // Factors within a tenth of a whole number snap to it, for even pixels: 1.07 becomes 1 and
    // leaves the size alone, while 2.4 stays.
    if (std::abs(factor - std::round(factor)) <= 0.1 * factor) factor = std::round(factor);
    const double grown = std::round(factor * (pixel < 1 ? height : width));
    // A size beyond 32 bits is not used, and the frame keeps its own dimensions.
    if (grown >= 0 && grown <= std::numeric_limits<std::uint32_t>::max()) {
      (pixel < 1 ? height : width) = static_cast<std::uint32_t>(grown);
    }
  }
  if (width == frame.width && height == frame.height) return encode_bmp(frame);
  auto scaled = scale_frame(frame, width, height);
  if (!scaled) return std::unexpected(scaled.error());
  return encode_bmp(*scaled);
}

}  // namespace plena::frontend
