#pragma once
#include <SDL3/SDL.h>

#include <cstdint>

#include "config/pointer_input.hpp"

// Where the emulated picture goes inside the window: pure arithmetic.
namespace plena::frontend {

// The part of the frame that is the machine's screen, with the border shown around it.
struct ScreenCrop {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t border = 0;
  bool valid = false;
};

struct PicturePlacement {
  SDL_FRect source{};
  SDL_FRect destination{};
};

// The frame rectangle to show and where, in the output area, for scaling 0 (fit
// without distortion), 1 (integer multiples) or 2 (stretch). Zero rectangles for an
// empty frame or area.
PicturePlacement fit_video_rect(const SDL_FRect& area, std::uint32_t frame_width, std::uint32_t frame_height,
                                double aspect, const ScreenCrop& crop, std::uint8_t scaling);

// The output area left for the picture: the drawn bars are taken off (scaled by the
// pixel density) when they are reserved.
SDL_FRect picture_area(int output_width, int output_height, float density, bool bars, bool toolbar, bool status_bar);

// Where the last picture went, for pointer positions.
struct PictureLayout {
  SDL_FRect source{};
  SDL_FRect destination{};
  float density = 1.0f;
  std::uint32_t frame_width = 0;
  std::uint32_t frame_height = 0;

  config::PictureMapping mapping() const noexcept {
    return {source.x, source.y, source.w, source.h, destination.x, destination.y, destination.w, destination.h};
  }
};

}  // namespace plena::frontend
