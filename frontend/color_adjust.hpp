#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "session/video_frame.hpp"

namespace plena::frontend {

// The user's brightness, contrast, saturation and gamma as one level table for every
// colour channel plus a saturation factor.
struct ColorAdjust {
  std::int32_t brightness = 0;
  std::int32_t contrast = 100;
  std::int32_t saturation = 100;
  std::int32_t gamma = 100;
  std::array<std::uint8_t, 256> levels = identity_levels();
  std::int32_t effective_saturation = 100;

  // Rebuilds the table when a setting differs from the applied ones. Settings are kept
  // as given, so values outside the ranges act clamped but do not rebuild again.
  void rebuild(std::int32_t new_brightness, std::int32_t new_contrast, std::int32_t new_saturation,
               std::int32_t new_gamma);
  bool neutral() const noexcept { return brightness == 0 && contrast == 100 && saturation == 100 && gamma == 100; }

  static std::array<std::uint8_t, 256> identity_levels() noexcept;
};

// Writes the adjusted pixels of the frame (height x pitch bytes as one run) into `out`;
// false when the frame is shorter than that or its format is neither XRGB8888 nor RGB565.
bool convert_frame_colors(const ColorAdjust& color, const VideoFrame& frame, std::vector<std::uint8_t>& out);

}  // namespace plena::frontend
