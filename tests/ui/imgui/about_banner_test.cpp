/*
 * Checks when the About box asks for its banner, at what size, and that the picture reaches the
 * screen. The maker defined here logs each ask in a shared list and returns plain red, so a red
 * pixel in the drawn frame proves that the banner was painted.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "support/imgui_driver.hpp"
#include "ui/imgui/about_banner.hpp"

namespace {

struct BannerAsk {
  std::int32_t width;
  std::int32_t height;
};
// Only this program's stand-in picture maker writes it.
std::vector<BannerAsk> asks;

}  // namespace

namespace plena::frontend {

// Takes the place of the real maker at link time: counts the asks and gives a red picture.
OwnedSurface make_about_banner(std::int32_t width, std::int32_t height) {
  // Logged before the surface is created, so an ask counts even if the creation fails.
  asks.push_back({width, height});
  OwnedSurface surface(SDL_CreateSurface(width, height, SDL_PIXELFORMAT_XRGB8888));
  if (surface != nullptr) SDL_FillSurfaceRect(surface.get(), nullptr, SDL_MapSurfaceRGB(surface.get(), 255, 0, 0));
  return surface;
}

namespace {

using test::ImGuiDriver;

bool shows_red(const SDL_Surface& pixels) {
  for (int y = 0; y < pixels.h; ++y) {
    for (int x = 0; x < pixels.w; ++x) {
      if (test::pixel_at(pixels, x, y) == test::Rgb{255, 0, 0}) return true;
    }
  }
  return false;
}

TEST(AboutBox, AsksForTheBannerOnceAtThirtyByEightFontSizes) {
  asks.clear();
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  UiModel model;
  model.about_text = "Plenumbra 0.1.0\nEmulador de computadoras y consolas.";
  driver.frame(model);
  // With the box closed nothing is asked for, so the banner is made on first use.
  EXPECT_TRUE(asks.empty());

  driver.ui().about_open = true;
  for (int i = 0; i < 3; ++i) driver.frame(model);
  ASSERT_EQ(asks.size(), 1u);
  // 390 x 104 is 30 x 13 by 8 x 13, for a font size of 13.
  EXPECT_EQ(asks[0].width, 390);
  EXPECT_EQ(asks[0].height, 104);
  auto pixels = driver.read_pixels();
  ASSERT_NE(pixels, nullptr);
  EXPECT_TRUE(shows_red(*pixels));

  // Reopening must reuse the first picture: the count stays at one and the red still shows.
  driver.ui().about_open = false;
  driver.frame(model);
  driver.ui().about_open = true;
  for (int i = 0; i < 3; ++i) driver.frame(model);
  EXPECT_EQ(asks.size(), 1u);
  pixels = driver.read_pixels();
  ASSERT_NE(pixels, nullptr);
  EXPECT_TRUE(shows_red(*pixels));
}

}  // namespace
}  // namespace plena::frontend
