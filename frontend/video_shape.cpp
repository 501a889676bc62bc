/*
 * Checks and keeps the announced video size, and turns the declared screen area into a crop with a
 * border for frames of the declared size.
 */
#include "frontend/video_shape.hpp"

#include <algorithm>
#include <cmath>

namespace plena::frontend {

namespace {

double border_fraction(config::BorderSize border, bool fullscreen) {
  if (fullscreen) return 1.0 / 64.0;
  switch (border) {
    case config::BorderSize::medium: return 1.0 / 6.0;
    case config::BorderSize::large: return 1.0 / 4.0;
    default: return 1.0 / 24.0;
  }
}

}  // namespace

bool VideoShape::take(const VideoGeometry& geometry) {
  const std::uint32_t width = geometry.width == 0 ? 320 : geometry.width;
  const std::uint32_t height = geometry.height == 0 ? 240 : geometry.height;
  // Tested before the first assignment, so a refused geometry leaves the previous size and aspect
  // in force.
  if (width >= video_size_limit || height >= video_size_limit) return false;
  width_ = width;
  height_ = height;
  aspect_ = geometry.aspect;
  return true;
}

void VideoShape::set_definition(std::uint32_t width, std::uint32_t height, std::optional<ScreenRect> screen) {
  definition_width_ = width;
  definition_height_ = height;
  screen_ = screen;
}

ScreenCrop VideoShape::screen_crop(std::uint32_t frame_width, std::uint32_t frame_height, config::BorderSize border,
                                   bool fullscreen) const {
  if (!screen_ || frame_width != definition_width_ || frame_height != definition_height_) return {};
  // The border scales with the screen's height and is at least one line: 192 lines give 8 by
  // default, 32 for medium, 48 for large and 3 in full screen.
  const auto border_lines = static_cast<std::uint32_t>(
      std::max<long long>(1, std::llround(screen_->height * border_fraction(border, fullscreen))));
  return {screen_->x, screen_->y, screen_->width, screen_->height, border_lines, true};
}

}  // namespace plena::frontend
