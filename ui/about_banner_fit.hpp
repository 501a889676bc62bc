#pragma once

namespace plena::frontend {

// Where the about banner's picture lands in its box, in whole pixels.
struct BannerPlacement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool operator==(const BannerPlacement&) const = default;
};

// Fits a picture of picture_width × picture_height into a width × height box with a margin
// of an eighth of the height on every side, keeping its aspect and centring it; all zero
// when the box or the picture has no size. Worked in single precision, then rounded half
// away from zero, so both about boxes place it alike.
BannerPlacement fit_about_banner(int width, int height, int picture_width, int picture_height) noexcept;

}  // namespace plena::frontend
