// The text a running Spectrum shows in the window's last frame, read as a person reads it.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cores/spectrum/screen_text.hpp"
#include "frontend/window_app.hpp"

namespace plena::frontend {

// The text lines of the screen in the shown frame, matched against the ROM's character set:
// a dark pixel is an ink pixel. Empty while no frame with a screen has been shown.
inline std::vector<std::string> spectrum_screen_lines(const WindowApp& app, std::span<const std::uint8_t> rom) {
  if (!app.running_session()) return {};
  const VideoFrame& frame = app.running_session()->frame_buffers.front_frame();
  if (!app.host_window().video().screen() || frame.pixel_format != 1 || frame.width == 0) return {};
  const ScreenRect& rect = *app.host_window().video().screen();
  const std::uint32_t step_x = rect.width / 256;
  const std::uint32_t step_y = rect.height / 192;
  if (step_x == 0 || step_y == 0 || rect.x + rect.width > frame.width || rect.y + rect.height > frame.height) return {};
  std::vector<std::uint8_t> memory(6912, 0);
  for (std::uint32_t line = 0; line < 192; ++line) {
    for (std::uint32_t x = 0; x < 256; ++x) {
      const std::size_t at = std::size_t{rect.y + line * step_y} * frame.pitch + std::size_t{rect.x + x * step_x} * 4;
      const unsigned level = frame.pixels[at] + frame.pixels[at + 1] + frame.pixels[at + 2];
      if (level < 3 * 0x80) {
        memory[(line & 0xC0) * 32 + (line & 7) * 256 + (line & 0x38) * 4 + x / 8] |= 0x80 >> (x % 8);
      }
    }
  }
  return cores::spectrum::test::screen_text(memory, rom);
}

}  // namespace plena::frontend
