#pragma once

#include <cstdint>
#include <optional>

#include "config/ui_preferences.hpp"
#include "defs/input_section.hpp"
#include "frontend/picture_fit.hpp"
#include "frontend/window_layout.hpp"
#include "session/core_records.hpp"

namespace plena::frontend {

// The running machine's picture as the window sizes and crops it: the video size the
// machine announced, and the frame size and screen area its definition declares.
class VideoShape {
 public:
  // 0 counts as 320 x 240; false, and nothing kept, for sizes the window arithmetic
  // cannot hold.
  bool take(const VideoGeometry& geometry);
  void set_definition(std::uint32_t width, std::uint32_t height, std::optional<ScreenRect> screen);
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  const std::optional<ScreenRect>& screen() const { return screen_; }
  PictureGeometry picture() const { return PictureGeometry{width_, height_, aspect_, screen_}; }
  // The screen inside a frame and the border shown around it; only frames of the size the
  // definition declares have one.
  ScreenCrop screen_crop(std::uint32_t frame_width, std::uint32_t frame_height, config::BorderSize border,
                         bool fullscreen) const;

 private:
  std::uint32_t width_ = 320;
  std::uint32_t height_ = 240;
  double aspect_ = 0.0;
  std::uint32_t definition_width_ = 0;
  std::uint32_t definition_height_ = 0;
  std::optional<ScreenRect> screen_;
};

}  // namespace plena::frontend
