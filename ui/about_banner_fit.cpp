/*
 * Computes where a picture sits inside a box: it takes a margin off all sides, compares the two
 * shapes and centres the result.
 */
#include "ui/about_banner_fit.hpp"

#include <cmath>

namespace plena::frontend {

BannerPlacement fit_about_banner(int width, int height, int picture_width, int picture_height) noexcept {
  if (picture_height <= 0) return {};
  // The margin follows the height only, so a wide box gets wider side margins.
  const float margin = 0.125f * static_cast<float>(height);
  const float box_width = static_cast<float>(width) - 2 * margin;
  const float box_height = static_cast<float>(height) - 2 * margin;
  const float aspect = static_cast<float>(picture_width) / static_cast<float>(picture_height);
  if (!(box_width > 0 && box_height > 0 && aspect > 0)) return {};
  float drawn_width = box_width;
  float drawn_height = box_width / aspect;
  // Filling the width is tried first; this takes over when the height would then overflow. A 400 ×
  // 100 picture in an 800 × 400 box has 700 × 300 inside the margins, so it is drawn 700 × 175 at
  // (50, 113).
  if (box_height < box_width / aspect) {
    drawn_height = box_height;
    drawn_width = aspect * box_height;
  }
  const float x = (box_width - drawn_width) / 2 + margin;
  const float y = (box_height - drawn_height) / 2 + margin;
  return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
          static_cast<int>(std::lround(drawn_width)), static_cast<int>(std::lround(drawn_height))};
}

}  // namespace plena::frontend
