/*
 * Does the integer arithmetic of the frame: scaling between 96-DPI units and pixels, placing the
 * video between the bars and keeping a window in the work area. fit_client_size scales by dpi / 96
 * and largest_video_size back by 96 / dpi, both through mul_div. Bar and frame sizes are added or
 * subtracted on the pixel side, so they must not be scaled beforehand.
 */
#include "frontend/win32/chrome_plan.hpp"

#include <algorithm>
#include <limits>

namespace plena::frontend::win32 {

int mul_div(int value, int numerator, int denominator) noexcept {
  if (denominator == 0) return -1;
  const std::int64_t product = std::int64_t{value} * numerator;
  std::int64_t quotient = product / denominator;
  const std::int64_t remainder = product % denominator;
  // Halves away from zero: twice the remainder reaching the divisor rounds outwards.
  if (2 * (remainder < 0 ? -remainder : remainder) >= (denominator < 0 ? -std::int64_t{denominator} : denominator)) {
    // The sign comes from the operands because the quotient may be 0: -1 / 2 has to become -1.
    quotient += ((product < 0) != (denominator < 0)) ? -1 : 1;
  }
  if (quotient < std::numeric_limits<int>::min() || quotient > std::numeric_limits<int>::max()) return -1;
  return static_cast<int>(quotient);
}

PixelRect video_rect(int client_width, int client_height, int toolbar_height, int status_height) {
  const int height = client_height - status_height - toolbar_height;
  return {0, toolbar_height, client_width, height < 2 ? 1 : height};
}

ClientSize fit_client_size(int width, int height, int dpi, int toolbar_height, int status_height) {
  return {mul_div(width, dpi, 96), mul_div(height, dpi, 96) + toolbar_height + status_height};
}

PixelPoint clamp_into_work_area(const PixelRect& window, const PixelRect& work) {
  // The inner min pulls the window back from the right edge and the outer max has the last word on
  // the left. In a work area from 0 to 1000, a window at 900 moves to 700 if 300 wide, and to 0 if
  // 1200 wide.
  const int x = std::max(work.x, std::min(window.x, work.x + work.width - window.width));
  const int y = std::max(work.y, std::min(window.y, work.y + work.height - window.height));
  return {x, y};
}

VideoSize largest_video_size(int work_width, int work_height, int frame_width, int frame_height, int dpi) {
  return {mul_div(std::max(0, work_width - frame_width), 96, dpi),
          mul_div(std::max(0, work_height - frame_height), 96, dpi)};
}

bool swallows_key_menu(std::intptr_t lparam, bool machine_keyboard, bool keyboard_mapping) noexcept {
  return lparam == 0 || lparam == 32 || (machine_keyboard && keyboard_mapping);
}

}  // namespace plena::frontend::win32
