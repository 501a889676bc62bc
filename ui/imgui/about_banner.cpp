// Alone in its file so that another definition (a test's counting one) can take its place
// at link time.
#include "ui/imgui/about_banner.hpp"

#include <cstdint>
#include <span>

#include "data/embedded_pictures.hpp"
#include "ui/about_banner_fit.hpp"
#include "ui/imgui/imgui_messages.hpp"
#include "util/png_image.hpp"

namespace plena::frontend {

namespace {
// The dark blue the picture's transparent parts show.
constexpr std::uint8_t background_red = 8;
constexpr std::uint8_t background_green = 8;
constexpr std::uint8_t background_blue = 24;
}  // namespace

OwnedSurface make_about_banner(std::int32_t width, std::int32_t height) {
  if (width <= 0 || height <= 0) {
    SDL_SetError("%s", msg_about_banner_size);
    return nullptr;
  }
  // SDL 3.2 decodes no PNG: stb_image does, into bytes the picture surface borrows.
  const std::string_view png = embedded_picture("pictures/about-banner.png");
  auto image = decode_png(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
  if (!image) return nullptr;
  OwnedSurface picture{SDL_CreateSurfaceFrom(image->width, image->height, SDL_PIXELFORMAT_RGBA32, image->pixels.data(),
                                             image->width * 4)};
  if (!picture) return nullptr;
  SDL_SetSurfaceBlendMode(picture.get(), SDL_BLENDMODE_BLEND);

  OwnedSurface result{SDL_CreateSurface(width, height, SDL_PIXELFORMAT_ARGB8888)};
  if (!result) return nullptr;
  const Uint32 background = SDL_MapSurfaceRGB(result.get(), background_red, background_green, background_blue);
  if (!SDL_FillSurfaceRect(result.get(), nullptr, background)) return nullptr;
  const BannerPlacement place = fit_about_banner(width, height, image->width, image->height);
  if (place.width >= 1 && place.height >= 1) {
    const SDL_Rect target{place.x, place.y, place.width, place.height};
    if (!SDL_BlitSurfaceScaled(picture.get(), nullptr, result.get(), &target, SDL_SCALEMODE_LINEAR)) return nullptr;
  }
  return result;
}

}  // namespace plena::frontend
