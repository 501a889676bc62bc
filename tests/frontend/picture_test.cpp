// The emulated picture: colour adjustment, textures, TV effects and placement, drawn by
// SDL's software renderer into a surface.
#include <SDL3/SDL.h>

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "frontend/color_adjust.hpp"
#include "frontend/frame_presenter.hpp"
#include "frontend/picture_fit.hpp"
#include "frontend/window_app.hpp"

namespace plena::frontend {
namespace {

// Checks the path a frame takes to the window: level tables and colour conversion first, then
// texture upload and blending, the overlays drawn on top, and the arithmetic that places the
// picture. Frames are built by hand from a few bytes, and expected values are small enough to work
// out on paper. Tests that draw do so through one software target, then read single pixels back
// from it. Whatever is given the target's renderer is declared after the target, so it is
// destroyed while the renderer still exists.
TEST(ColorAdjust, LevelTables) {
  struct Case {
    const char* what;
    std::int32_t b, c, g;
    int in, out;
  } const cases[] = {
      {"brightness 50, black", 50, 100, 100, 0, 128},
      {"brightness 50, 127", 50, 100, 100, 127, 255},
      {"brightness -50, 127", -50, 100, 100, 127, 0},
      {"brightness -50, 128", -50, 100, 100, 128, 1},
      {"contrast 200, 64", 0, 200, 100, 64, 0},
      {"contrast 200, 192", 0, 200, 100, 192, 255},
      {"contrast 50, 0", 0, 50, 100, 0, 64},
      {"contrast 50, 255", 0, 50, 100, 255, 192},
      {"gamma 200 brightens", 0, 100, 200, 64, 128},
      {"gamma 50 darkens", 0, 100, 50, 128, 64},
      {"brightness 80 acts as 50", 80, 100, 100, 0, 128},
      {"contrast 20 acts as 50", 0, 20, 100, 0, 64},
  };
  for (const Case& c : cases) {
    ColorAdjust color;
    // The arguments run brightness, contrast, saturation, gamma. Saturation stays at 100 because
    // the cases vary only what shapes the level table.
    color.rebuild(c.b, c.c, 100, c.g);
    EXPECT_EQ(color.levels[static_cast<std::size_t>(c.in)], c.out) << c.what;
  }
  // No rebuild has run here: a fresh object must already hold the identity table.
  ColorAdjust neutral;
  EXPECT_EQ(neutral.levels, ColorAdjust::identity_levels());
}

// The settings are stored as given and only the values derived from them are limited: saturation
// 250 works as 200, and -5 as 0. The altered table entry shows that a second call with the same
// four numbers leaves the table alone.
TEST(ColorAdjust, OutOfRangeSettingsAreKeptAndNotRebuiltTwice) {
  ColorAdjust color;
  color.rebuild(80, 20, 250, 300);
  EXPECT_EQ(color.brightness, 80);
  EXPECT_EQ(color.contrast, 20);
  EXPECT_EQ(color.gamma, 300);
  EXPECT_EQ(color.effective_saturation, 200);
  color.levels[0] = 7;  // a rebuild would overwrite it
  color.rebuild(80, 20, 250, 300);
  EXPECT_EQ(color.levels[0], 7);
  // Only the saturation differs from the last call, so the test for unchanged settings has to
  // include it.
  color.rebuild(80, 20, -5, 300);
  EXPECT_EQ(color.effective_saturation, 0);
}

VideoFrame frame_of(std::uint32_t width, std::uint32_t height, std::uint32_t format, std::vector<std::uint8_t> bytes,
                    std::uint32_t pitch = 0) {
  VideoFrame frame;
  frame.width = width;
  frame.height = height;
  frame.pixel_format = format;
  // A pitch of 0 asks for tightly packed rows: 2 bytes a pixel for format 2, 4 for any other.
  // Seven pixels of format 2 give 14. A test that needs padding or a wrong pitch passes its own.
  frame.pitch = pitch != 0 ? pitch : width * (format == 2 ? 2 : 4);
  frame.pixels = std::move(bytes);
  // Each frame starts with number 1, so a test that uploads a second, different picture has to
  // raise it.
  frame.frame = 1;
  return frame;
}

TEST(ColorAdjust, SaturationZeroGivesLuma) {
  ColorAdjust color;
  color.rebuild(0, 100, 0, 100);
  // One XRGB8888 pixel r 200, g 100, b 50 (B, G, R, X in memory) and two tail bytes.
  const VideoFrame frame = frame_of(1, 1, 1, {50, 100, 200, 0xAB, 9, 8}, 6);
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(convert_frame_colors(color, frame, out));
  // 59800 + 58700 + 5700 = 124200, which the integer division turns into 124. The three colour
  // bytes take this value, while the X byte and the two bytes beyond the row's pixel must come
  // through unchanged.
  const int luma = (299 * 200 + 587 * 100 + 114 * 50) / 1000;
  EXPECT_EQ(out, (std::vector<std::uint8_t>{std::uint8_t(luma), std::uint8_t(luma), std::uint8_t(luma), 0xAB, 9, 8}));
}

TEST(ColorAdjust, Rgb565RoundTripsUnderANeutralTable) {
  ColorAdjust color;
  color.rebuild(0, 100, 100, 100);
  std::vector<std::uint8_t> bytes;
  for (unsigned word : {0x0000u, 0xFFFFu, 0xF800u, 0x07E0u, 0x001Fu, 0x1234u, 0xBEEFu}) {
    // The low byte goes first, so 0x1234 is stored as 0x34, 0x12.
    bytes.push_back(std::uint8_t(word));
    bytes.push_back(std::uint8_t(word >> 8));
  }
  const VideoFrame frame = frame_of(7, 1, 2, bytes);
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(convert_frame_colors(color, frame, out));
  EXPECT_EQ(out, bytes);
  // A short frame or another format converts nothing.
  EXPECT_FALSE(convert_frame_colors(color, frame_of(8, 1, 2, bytes), out));
  // Three pixels at the default pitch need 12 of the 14 bytes, so the size is no obstacle and the
  // format alone causes the refusal. The 8-pixel frame before it needs 16 bytes and fails on size.
  EXPECT_FALSE(convert_frame_colors(color, frame_of(3, 1, 3, bytes), out));
}

// A surface with SDL's software renderer on it: no display needed.
struct SoftwareTarget {
  explicit SoftwareTarget(int width, int height)
      : surface(SDL_CreateSurface(width, height, SDL_PIXELFORMAT_XRGB8888)),
        renderer(SDL_CreateSoftwareRenderer(surface)) {}
  ~SoftwareTarget() {
    // The renderer draws into the surface, so it has to go first.
    SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(surface);
  }
  // Reads one pixel back as 0xRRGGBB. The readback may come in another format, hence the
  // conversion before the bytes are copied, and the unused top byte is masked off. A failed read
  // returns a value above 0xFFFFFF, which no masked pixel can equal.
  std::uint32_t pixel(int x, int y) {
    const SDL_Rect one{x, y, 1, 1};
    SDL_Surface* read = SDL_RenderReadPixels(renderer, &one);
    if (!read) return 0xDEADBEEF;
    SDL_Surface* xrgb = SDL_ConvertSurface(read, SDL_PIXELFORMAT_XRGB8888);
    std::uint32_t value = 0;
    std::memcpy(&value, xrgb->pixels, 4);
    SDL_DestroySurface(xrgb);
    SDL_DestroySurface(read);
    return value & 0xFFFFFF;
  }
  void clear(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    SDL_SetRenderDrawColor(renderer, r, g, b, 255);
    SDL_RenderClear(renderer);
  }
  // Members are initialised in the order they are declared, so the surface must stay above the
  // renderer that is created from it.
  SDL_Surface* surface;
  SDL_Renderer* renderer;
};

TEST(FramePresenter, UploadRefusesWhatItCannotShow) {
  SoftwareTarget target(8, 8);
  ASSERT_NE(target.renderer, nullptr) << SDL_GetError();
  // Sixteen bytes are exactly one row of four 4-byte pixels. Each case below breaks one condition
  // against that: a pitch of 12 is under the 16 a row needs, and two rows would need 32 bytes. A
  // width of 2^31 times 4 wraps to 0 in 32 bits, so a row check done in 32 bits would let it pass.
  const std::vector<std::uint8_t> four_pixels(16, 0x55);
  struct Case {
    const char* what;
    VideoFrame frame;
  } const cases[] = {
      {"pitch shorter than a row", frame_of(4, 1, 1, four_pixels, 12)},
      {"unknown format", frame_of(4, 1, 3, four_pixels, 16)},
      {"no width", frame_of(0, 1, 1, four_pixels, 16)},
      {"no height", frame_of(4, 0, 1, four_pixels, 16)},
      {"fewer bytes than rows", frame_of(4, 2, 1, four_pixels, 16)},
      {"absurd width", frame_of(1u << 31, 1, 1, four_pixels, 16)},
  };
  for (const Case& c : cases) {
    // A new presenter for each case, so a null texture afterwards shows that the refused upload
    // left nothing behind.
    FramePresenter presenter;
    EXPECT_FALSE(presenter.upload(target.renderer, c.frame)) << c.what;
    EXPECT_EQ(presenter.current, nullptr) << c.what;
  }
  FramePresenter presenter;
  // The same bytes with a matching size and pitch are accepted, so the refusals above come from
  // the altered values.
  EXPECT_TRUE(presenter.upload(target.renderer, frame_of(4, 1, 1, four_pixels)));
}

TEST(FramePresenter, BlendingMixesFromTheSecondNewFrame) {
  SoftwareTarget target(2, 1);
  FramePresenter presenter;
  presenter.set_blend(true);
  VideoFrame white = frame_of(2, 1, 1, std::vector<std::uint8_t>(8, 0xFF));
  VideoFrame black = frame_of(2, 1, 1, {0, 0, 0, 0xFF, 0, 0, 0, 0xFF});
  ASSERT_TRUE(presenter.upload(target.renderer, white));
  presenter.draw(target.renderer, nullptr, nullptr);
  EXPECT_EQ(target.pixel(0, 0), 0xFFFFFFu);  // the first frame alone
  // The number marks the frame as new; the upload goes by it, as the repeated upload at the end
  // shows.
  black.frame = 2;
  ASSERT_TRUE(presenter.upload(target.renderer, black));
  EXPECT_TRUE(presenter.has_previous);
  presenter.draw(target.renderer, nullptr, nullptr);
  // The mix of white and black is grey, so the blue byte alone is enough. Half of 255 is 127.5,
  // and the tolerance allows for the renderer's rounding.
  const std::uint32_t mixed = target.pixel(1, 0) & 0xFF;
  EXPECT_NEAR(static_cast<int>(mixed), 127, 2);
  // The same frame again is no new frame: no exchange.
  SDL_Texture* shown = presenter.current;
  ASSERT_TRUE(presenter.upload(target.renderer, black));
  EXPECT_EQ(presenter.current, shown);
}

TEST(CrtOverlay, EverySecondLineIsDarkened) {
  // 3 picture lines drawn 9 pixels tall: only line 1 (rows 3..5) is dark.
  for (int row = 0; row < 9; ++row) EXPECT_EQ(scanline_alpha(row, 9, 3), row >= 3 && row <= 5 ? 90 : 0) << row;
  SoftwareTarget target(4, 9);
  target.clear(200, 200, 200);
  CrtOverlay overlay(1);
  overlay.build(target.renderer, 9, 3);
  ASSERT_NE(overlay.texture, nullptr);
  const SDL_FRect all{0, 0, 4, 9};
  SDL_RenderTexture(target.renderer, overlay.texture, nullptr, &all);
  EXPECT_EQ(target.pixel(1, 2) & 0xFF, 200u);
  // An alpha of 90 leaves 165/255 of what lies below: 200 becomes 129.
  EXPECT_NEAR(static_cast<int>(target.pixel(1, 4) & 0xFF), 200 * 165 / 255, 2);
  EXPECT_EQ(target.pixel(1, 6) & 0xFF, 200u);
  SDL_Texture* kept = overlay.texture;
  // The same height and line count must reuse the texture, not create another.
  overlay.build(target.renderer, 9, 3);
  EXPECT_EQ(overlay.texture, kept);
}

// The expected sizes agree with 3.5 % of the shorter side, rounded: 43 gives 1.505 and so 2, 100
// gives 4, 600 gives 21. At 42 the result would round to 1, and no corner is drawn.
TEST(CornerMask, SizeFollowsTheShorterSide) {
  EXPECT_EQ(corner_size(100, 42), 0);
  EXPECT_EQ(corner_size(43, 100), 2);
  EXPECT_EQ(corner_size(1000, 600), 21);
  SoftwareTarget target(100, 100);
  target.clear(255, 255, 255);
  CornerMask mask;
  mask.draw(target.renderer, SDL_FRect{0, 0, 100, 100});
  EXPECT_EQ(mask.size, 4);
  EXPECT_EQ(target.pixel(0, 0), 0u);  // the corner itself is black
  EXPECT_EQ(target.pixel(99, 99), 0u);
  EXPECT_EQ(target.pixel(50, 50), 0xFFFFFFu);  // the picture stays
}

// One placement: the source is in frame pixels, the destination in the coordinates of the area.
// Scaling 0 fits, 1 uses whole multiples and 2 stretches. An aspect of 0 leaves the shape to the
// pixel counts.
struct FitCase {
  const char* what;
  SDL_FRect area;
  std::uint32_t width, height;
  double aspect;
  ScreenCrop crop;
  std::uint8_t scaling;
  SDL_FRect source, destination;
};

void expect_rect(const SDL_FRect& got, const SDL_FRect& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 0.01) << what;
  EXPECT_NEAR(got.y, want.y, 0.01) << what;
  EXPECT_NEAR(got.w, want.w, 0.01) << what;
  EXPECT_NEAR(got.h, want.h, 0.01) << what;
}

TEST(FitVideoRect, Placements) {
  const ScreenCrop spectrum{48, 48, 256, 192, 8, true};
  const FitCase cases[] = {
      {"fit 4:3 in a wide area", {0, 0, 1000, 600}, 320, 240, 4.0 / 3.0, {}, 0, {0, 0, 320, 240}, {100, 0, 800, 600}},
      {"integer: 216 lines in 1000 gives 4",
       {0, 0, 2000, 1000},
       336,
       216,
       0,
       {8, 8, 320, 200, 8, true},
       1,
       {0, 0, 336, 216},
       {328, 68, 1344, 864}},
      {"integer too narrow for 1: fitted",
       {0, 0, 100, 1000},
       320,
       216,
       0,
       {},
       1,
       {0, 0, 320, 216},
       {0, 466.25, 100, 67.5}},
      {"stretch fills the area", {0, 0, 500, 300}, 352, 296, 0, spectrum, 2, {40, 40, 272, 208}, {0, 0, 500, 300}},
      {"no frame", {0, 0, 100, 100}, 0, 240, 0, {}, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"no area", {0, 0, 0, 100}, 320, 240, 0, {}, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const FitCase& c : cases) {
    // In the integer case 1000 / 216 allows 4 whole steps, giving 1344 x 864 centred at (2000 -
    // 1344) / 2 = 328 and (1000 - 864) / 2 = 68. Where not even one step fits, 100 / 320 scales
    // 216 lines to 67.5.
    const PicturePlacement placed = fit_video_rect(c.area, c.width, c.height, c.aspect, c.crop, c.scaling);
    expect_rect(placed.source, c.source, c.what);
    expect_rect(placed.destination, c.destination, c.what);
  }
}

TEST(FitVideoRect, FitWithACropReachesIntoTheFrameMargins) {
  // The screen with its border is 272 x 208; a 1000 x 416 area fits it 2x and shows
  // more of the frame at the sides, as far as the frame goes.
  const PicturePlacement placed =
      fit_video_rect({0, 0, 1000, 416}, 352, 296, 0, ScreenCrop{48, 48, 256, 192, 8, true}, 0);
  // At 2x the area has room for 500 columns but the frame has only 352, so the picture is 704 wide
  // and starts at (1000 - 704) / 2 = 148.
  expect_rect(placed.destination, {148, 0, 704, 416}, "whole frame width");
  expect_rect(placed.source, {0, 40, 352, 208}, "all columns, the rows of the region");
}

TEST(PictureArea, BarsAreTakenOffAtTheDensity) {
  // At density 2 the top loses 98 pixels and the whole height 136, which leaves 38 for the bottom.
  const SDL_FRect area = picture_area(1920, 1200, 2.0f, true, true, true);
  EXPECT_EQ(area.y, 98.0f);
  EXPECT_EQ(area.h, 1200.0f - 136.0f);
  // With the first flag false nothing is taken off, even though the other two are still set.
  const SDL_FRect chrome = picture_area(1920, 1200, 2.0f, false, true, true);
  EXPECT_EQ(chrome.y, 0.0f);
  EXPECT_EQ(chrome.h, 1200.0f);
}

TEST(Crosshair, ArmsAreWhiteOverABlackShadow) {
  SoftwareTarget target(64, 64);
  // Blue differs from both the white arms and the black shadow, so an untouched pixel can be told
  // from a drawn one.
  target.clear(0, 0, 255);
  draw_crosshair(target.renderer, 30, 30);
  EXPECT_EQ(target.pixel(33, 30), 0xFFFFFFu);
  // One pixel right of and below the arm pixel just checked: the shadow is offset diagonally.
  EXPECT_EQ(target.pixel(34, 31), 0u);
  EXPECT_EQ(target.pixel(30, 30), 0x0000FFu);  // the centre stays clear
}

}  // namespace
}  // namespace plena::frontend
