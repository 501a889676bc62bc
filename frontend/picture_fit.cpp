/*
 * Works out which part of the emulated frame is shown and where it lands in the window, in double
 * precision until the final rectangles. fit_video_rect first places the cropped screen in the area
 * by the chosen scaling, then extends that placement to the whole frame and clips it to the area.
 * picture_area supplies the area by taking the bars off the output.
 */
#include "frontend/picture_fit.hpp"

#include <algorithm>
#include <cmath>

#include "frontend/window_layout.hpp"

namespace plena::frontend {

namespace {

struct Box {
  double x, y, w, h;
};

// Largest box of the given aspect, centred in the area. For 800x480 and 4:3, fit_height is 600,
// more than 480, so the box is 640x480 with 80 free at each side.
Box plain_fit(const Box& area, double aspect) {
  if (aspect <= 0) return {0, 0, 0, 0};
  const double fit_height = area.w / aspect;
  const double width = area.h < fit_height ? aspect * area.h : area.w;
  const double height = std::min(area.h, fit_height);
  return {area.x + (area.w - width) * 0.5, area.y + (area.h - height) * 0.5, width, height};
}

SDL_FRect to_frect(const Box& box) {
  return {static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(box.w), static_cast<float>(box.h)};
}

}  // namespace

PicturePlacement fit_video_rect(const SDL_FRect& area_in, std::uint32_t frame_width, std::uint32_t frame_height,
                                double aspect_in, const ScreenCrop& crop, std::uint8_t scaling) {
  // Written as negated comparisons so that a NaN size is refused too.
  if (frame_width == 0 || frame_height == 0 || !(area_in.w > 0) || !(area_in.h > 0)) return {};
  const Box area{area_in.x, area_in.y, area_in.w, area_in.h};
  const double W = frame_width;
  const double H = frame_height;
  const double frame_ratio = W / H;
  const double aspect = aspect_in > 0 ? aspect_in : frame_ratio;
  // The sums are made in 64 bits, so a large offset cannot wrap and pass as inside the frame.
  const bool cropped = crop.valid && crop.width != 0 && crop.height != 0 &&
                       std::uint64_t{crop.x} + crop.width <= frame_width &&
                       std::uint64_t{crop.y} + crop.height <= frame_height;

  if (scaling == 0 && !cropped) {
    return {SDL_FRect{0, 0, static_cast<float>(W), static_cast<float>(H)}, to_frect(plain_fit(area, aspect))};
  }

  double x0 = 0, y0 = 0, cw = W, ch = H;
  if (cropped) {
    // May go negative when the border is wider than the margin: x 8 with border 16 gives -8. The
    // clipping below brings the source back inside the frame.
    x0 = double(crop.x) - crop.border;
    y0 = double(crop.y) - crop.border;
    cw = double(crop.width) + 2.0 * crop.border;
    ch = double(crop.height) + 2.0 * crop.border;
  }

  Box target = area;
  if (scaling != 2) {
    // Width of the cropped part measured in frame lines. A 320x200 frame shown at 4:3 gives 1.333
    // / 1.6 * 320, about 267.
    const double display_width = aspect / frame_ratio * cw;
    bool placed = false;
    if (scaling == 1) {
      // The multiple counts whole output pixels per line; the width may stay fractional. An area
      // too small for a multiple of 1 falls back to the plain fit.
      double n = std::floor(area.h / ch);
      while (n >= 1 && display_width * n > area.w) n -= 1;
      if (n >= 1) {
        const double width = display_width * n;
        const double height = n * ch;
        target = {area.x + (area.w - width) * 0.5, area.y + (area.h - height) * 0.5, width, height};
        placed = true;
      }
    }
    if (!placed) target = plain_fit(area, display_width / ch);
  }
  if (target.w <= 0 || target.h <= 0) return {};

  const double sx = target.w / cw;
  const double sy = target.h / ch;
  // Where the frame's own corner would land at this scale. Clipping to both frame and area lets
  // frame content around the crop fill otherwise empty space, and dividing by the scale turns the
  // result back into frame pixels.
  const double origin_x = target.x - x0 * sx;
  const double origin_y = target.y - y0 * sy;
  const double left = std::max(area.x, origin_x);
  const double right = std::min(area.x + area.w, origin_x + W * sx);
  const double top = std::max(area.y, origin_y);
  const double bottom = std::min(area.y + area.h, origin_y + H * sy);
  const Box destination{left, top, right - left, bottom - top};
  const Box source{(left - origin_x) / sx, (top - origin_y) / sy, (right - left) / sx, (bottom - top) / sy};
  return {to_frect(source), to_frect(destination)};
}

SDL_FRect picture_area(int output_width, int output_height, float density, bool bars, bool toolbar, bool status_bar) {
  const float top =
      bars ? static_cast<float>(toolbar ? menu_bar_height + toolbar_height : menu_bar_height) * density : 0.0f;
  const float bottom = bars && status_bar ? static_cast<float>(status_bar_height) * density : 0.0f;
  // The height stays at least 1, so bars taller than the window do not produce a negative area.
  return {0.0f, top, static_cast<float>(output_width),
          std::max(1.0f, static_cast<float>(output_height) - top - bottom)};
}

}  // namespace plena::frontend
