/*
 * Checks the picture that make_about_banner paints for a requested size: background everywhere
 * except a centred rectangle that holds the scaled picture. Sizes that are not positive must give
 * no surface and leave a reason in SDL's error text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "ui/imgui/about_banner.hpp"

namespace plena::frontend {
namespace {

constexpr std::uint32_t background = 0xFF080818;  // RGB(8, 8, 24) in ARGB8888

std::uint32_t pixel(const SDL_Surface& s, int x, int y) {
  // The pitch counts bytes and may include padding, so a row starts at y times pitch / 4 pixels,
  // not at y times the width.
  return static_cast<const std::uint32_t*>(s.pixels)[static_cast<std::size_t>(y) * (s.pitch / 4) + x];
}

// Only the placed rectangle differs from the background, and it holds the picture.
void expect_picture_only_inside(const SDL_Surface& s, int x0, int y0, int w, int h) {
  int drawn = 0;
  for (int y = 0; y < s.h; ++y) {
    for (int x = 0; x < s.w; ++x) {
      const bool inside = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
      if (!inside) {
        // A fatal assertion leaves the helper at the first stray pixel instead of reporting
        // thousands.
        ASSERT_EQ(pixel(s, x, y), background) << x << "," << y;
      } else if (pixel(s, x, y) != background) {
        ++drawn;
      }
    }
  }
  EXPECT_GT(drawn, 0);
}

TEST(AboutBannerPicture, FillsTheHeightOfAWideBoxAndCentresIt) {
  const OwnedSurface banner = make_about_banner(250, 64);
  ASSERT_NE(banner, nullptr) << SDL_GetError();
  EXPECT_EQ(banner->w, 250);
  EXPECT_EQ(banner->h, 64);
  EXPECT_EQ(banner->format, SDL_PIXELFORMAT_ARGB8888);
  // The margins are (250 - 212) / 2 = 19 at the sides and (64 - 48) / 2 = 8 above and below.
  expect_picture_only_inside(*banner, 19, 8, 212, 48);
  if (const char* folder = std::getenv("PLENUMBRA_GALLERY")) {
    const OwnedSurface large = make_about_banner(780, 220);
    SDL_SaveBMP(large.get(), (std::string(folder) + "/about-banner.bmp").c_str());
  }
}

TEST(AboutBannerPicture, ATinyBoxStillGetsThePictureRounded) {
  const OwnedSurface banner = make_about_banner(16, 2);
  ASSERT_NE(banner, nullptr) << SDL_GetError();
  // The 16 - 7 = 9 spare columns cannot be halved, so 5 go to the left and 4 to the right.
  expect_picture_only_inside(*banner, 5, 0, 7, 2);
}

TEST(AboutBannerPicture, ASizeThatIsNotPositiveGivesNoneAndSaysWhy) {
  for (const auto& [w, h] : {std::pair{0, 10}, {10, 0}, {-5, 10}}) {
    // Cleared in each pass, so a message left by the previous size cannot satisfy the check.
    SDL_ClearError();
    EXPECT_EQ(make_about_banner(w, h), nullptr);
    EXPECT_EQ(std::string_view(SDL_GetError()), "la banda de Acerca de no tiene tamano");
  }
}

}  // namespace
}  // namespace plena::frontend
