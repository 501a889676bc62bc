#pragma once
#include <cstdint>
#include <optional>

#include "config/ui_preferences.hpp"
#include "defs/input_section.hpp"

// How big the window should be for the emulated picture: pure arithmetic, so that the
// sizes can be checked without a display.
namespace plena::frontend {

// Heights of the drawn interface's bars, in window units.
inline constexpr int menu_bar_height = 19;
inline constexpr int toolbar_height = 30;
inline constexpr int status_bar_height = 19;
// Picture sizes at or above this overflow the window arithmetic of 32-bit platforms.
inline constexpr std::uint32_t video_size_limit = 357913942;

struct PictureGeometry {
  std::uint32_t width = 320;
  std::uint32_t height = 240;
  double aspect = 0.0;
  std::optional<ScreenRect> screen;
};

struct UnitSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
};

// The window's picture at scale 1, under the border and aspect preferences.
UnitSize unit_size(const PictureGeometry& picture, config::BorderSize border, config::AspectMode aspect);

// The scale in use: the preference, at least 1, at most `max_scale`.
int effective_scale(int scale, int max_scale);

// The largest of 2..6 at which the unit fits the available size, else 1.
int max_scale_for(UnitSize unit, std::int64_t available_width, std::int64_t available_height);

struct BarHeights {
  int top = 0;
  int bottom = 0;
};
// The drawn bars the window reserves around the picture.
BarHeights bar_heights(bool toolbar, bool status_bar, bool fullscreen);

struct Rect {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
};
struct Borders {
  std::int64_t top = 0;
  std::int64_t left = 0;
  std::int64_t bottom = 0;
  std::int64_t right = 0;
};
struct Point {
  std::int64_t x = 0;
  std::int64_t y = 0;
  bool operator==(const Point&) const = default;
};
// Where a window of the given client size goes so that it stays on the usable area;
// one larger than the area is pinned to its top-left corner, never centred.
Point pull_onto_area(Point position, std::int64_t client_width, std::int64_t client_height, Rect usable,
                     Borders borders);

}  // namespace plena::frontend
