/*
 * Takes a picture to a placed window. unit_size crops the picture to the emulated screen plus its
 * border and corrects the width for the aspect, max_scale_for finds how many times that unit fits,
 * effective_scale holds the wanted scale to that limit, and pull_onto_area positions the client
 * area. No state is kept between calls. Positions are widened to 64 bits so that a border can
 * reach past the picture's edge before it is clipped.
 */
#include "frontend/window_layout.hpp"

#include <algorithm>
#include <cmath>

namespace plena::frontend {

namespace {

double border_fraction(config::BorderSize border) {
  switch (border) {
    case config::BorderSize::medium: return 1.0 / 6.0;
    case config::BorderSize::large: return 1.0 / 4.0;
    default: return 1.0 / 24.0;
  }
}

// The screen rectangle grown by the border and clipped to the picture; none when the
// rectangle is absent or nothing of it is left.
std::optional<UnitSize> visible_screen(const PictureGeometry& picture, config::BorderSize border) {
  if (!picture.screen) return std::nullopt;
  const ScreenRect& screen = *picture.screen;
  // At least one pixel, even for a tiny screen. A 256x192 screen at (32, 24) in a 320x240 picture
  // with the 1/24 border grows by 8 on each side, to 272x208.
  const auto grow = std::max<std::int64_t>(1, std::llround(screen.height * border_fraction(border)));
  const std::int64_t left = std::max<std::int64_t>(0, std::int64_t{screen.x} - grow);
  const std::int64_t top = std::max<std::int64_t>(0, std::int64_t{screen.y} - grow);
  const std::int64_t right = std::min<std::int64_t>(picture.width, std::int64_t{screen.x} + screen.width + grow);
  const std::int64_t bottom = std::min<std::int64_t>(picture.height, std::int64_t{screen.y} + screen.height + grow);
  if (right <= left || bottom <= top) return std::nullopt;
  return UnitSize{right - left, bottom - top};
}

}  // namespace

UnitSize unit_size(const PictureGeometry& picture, config::BorderSize border, config::AspectMode aspect) {
  const UnitSize visible = visible_screen(picture, border).value_or(UnitSize{picture.width, picture.height});
  UnitSize unit{visible.width, visible.height};
  if (picture.width != 0 && picture.height != 0) {
    const double r = static_cast<double>(picture.width) / picture.height;
    double a = 0.0;
    if (aspect == config::AspectMode::square) {
      a = r;
    } else if (aspect == config::AspectMode::ratio_4_3 && visible.width != 0 && visible.height != 0) {
      // The picture's own ratio r cancels out below, leaving 4/3 of the visible height as the
      // width: 272x208 becomes 277x208.
      a = (4.0 / 3.0) / (static_cast<double>(visible.width) / static_cast<double>(visible.height)) * r;
    } else {
      // This aspect belongs to the whole picture, so a / r is the stretch of a single pixel and
      // fits the cropped part too.
      a = picture.aspect > 0.0 ? picture.aspect : r;
    }
    if (a > 0.0) unit.width = std::llround(static_cast<double>(visible.width) * a / r);
  }
  if (unit.width < 2) unit.width = 1;
  return unit;
}

int effective_scale(int scale, int max_scale) {
  if (max_scale < scale) return max_scale;
  return scale < 2 ? 1 : scale;
}

int max_scale_for(UnitSize unit, std::int64_t available_width, std::int64_t available_height) {
  if (unit.height <= 0) return 1;
  for (int s = 6; s >= 2; --s) {
    if (available_width >= unit.width * s && available_height >= unit.height * s) return s;
  }
  return 1;
}

BarHeights bar_heights(bool toolbar, bool status_bar, bool fullscreen) {
  if (fullscreen) return {};
  return {toolbar ? menu_bar_height + toolbar_height : menu_bar_height, status_bar ? status_bar_height : 0};
}

Point pull_onto_area(Point position, std::int64_t client_width, std::int64_t client_height, Rect usable,
                     Borders borders) {
  // The outer max wins when the limits clash, which pins an oversized client. In an area 1000 wide
  // from 0 with borders of 5, a client 400 wide at 800 moves to 595, and one 1200 wide goes to 5.
  const std::int64_t x =
      std::max(usable.x + borders.left, std::min(position.x, usable.x + usable.width - borders.right - client_width));
  const std::int64_t y =
      std::max(usable.y + borders.top, std::min(position.y, usable.y + usable.height - borders.bottom - client_height));
  return {x, y};
}

}  // namespace plena::frontend
