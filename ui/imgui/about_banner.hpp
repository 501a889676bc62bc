#pragma once

#include <cstdint>
#include <memory>

#include <SDL3/SDL.h>

namespace plena::frontend {

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const noexcept { SDL_DestroySurface(surface); }
};
using OwnedSurface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The about box's picture drawn into a surface of that size with a margin of an eighth of
// the height; none when a size is not positive or the picture cannot be made.
OwnedSurface make_about_banner(std::int32_t width, std::int32_t height);

}  // namespace plena::frontend
