/*
 * Checks the arithmetic that sizes and places the emulator window, with plain numbers and no
 * window opened. A picture, a border choice and an aspect mode give the size of one unit. The
 * display's room limits the whole-number scale applied to that unit, and the bar heights are added
 * to the scaled height. The last step moves the resulting rectangle onto the usable desktop area.
 */
#include "frontend/window_layout.hpp"

#include <gtest/gtest.h>

namespace plena::frontend {
namespace {

// One table row; `what` is printed when an expectation fails, since all rows share a single test.
struct UnitCase {
  const char* what;
  PictureGeometry picture;
  config::BorderSize border;
  config::AspectMode aspect;
  UnitSize expected;
};

TEST(WindowLayout, UnitSizeFollowsBorderAndAspect) {
  // Leaves 48 pixels at the left, right and top of the 352x296 picture and 56 below. The border is
  // cut equally on each side: small adds 192/24 = 8, so 256+16 by 192+16 gives 272x208.
  const ScreenRect spectrum{48, 48, 256, 192};
  const UnitCase cases[] = {
      {"4:3 picture as the machine gives it",
       {320, 240, 4.0 / 3.0, {}},
       config::BorderSize::small,
       config::AspectMode::machine,
       {320, 240}},
      {"no aspect from the core: square pixels",
       {352, 296, 0.0, {}},
       config::BorderSize::small,
       config::AspectMode::machine,
       {352, 296}},
      {"small border: 192/24",
       {352, 296, 0.0, spectrum},
       config::BorderSize::small,
       config::AspectMode::square,
       {272, 208}},
      {"large border: 192/4",
       {352, 296, 0.0, spectrum},
       config::BorderSize::large,
       config::AspectMode::square,
       {352, 288}},
      {"medium border: 192/6",
       {352, 296, 0.0, spectrum},
       config::BorderSize::medium,
       config::AspectMode::square,
       {320, 256}},
      {"4:3 over the visible part",
       {352, 296, 0.0, spectrum},
       config::BorderSize::small,
       config::AspectMode::ratio_4_3,
       {277, 208}},
      {"wide pixels from the core",
       {320, 200, 1.6 * 1.2, {}},
       config::BorderSize::small,
       config::AspectMode::machine,
       {384, 200}},
      {"screen outside the picture",
       {100, 100, 0.0, ScreenRect{400, 400, 10, 10}},
       config::BorderSize::small,
       config::AspectMode::machine,
       {100, 100}},
      {"empty picture", {0, 0, 0.0, {}}, config::BorderSize::small, config::AspectMode::machine, {1, 0}},
  };
  for (const UnitCase& c : cases) {
    // Height stays in picture lines and only width follows the aspect: 208 * 4/3 = 277.3 becomes
    // 277, and 200 * 1.92 = 384. An empty picture still gets width 1.
    const UnitSize unit = unit_size(c.picture, c.border, c.aspect);
    EXPECT_EQ(unit.width, c.expected.width) << c.what;
    EXPECT_EQ(unit.height, c.expected.height) << c.what;
  }
}

TEST(WindowLayout, ScaleIsBoundByTheDisplay) {
  // 3000/240 would allow 12 and 3000/320 would allow 9, so the 6 here is a ceiling of its own.
  EXPECT_EQ(max_scale_for({320, 240}, 3000, 3000), 6);
  // The tighter side decides: 1920/320 = 6, but 1040/240 rounds down to 4.
  EXPECT_EQ(max_scale_for({320, 240}, 1920, 1040), 4);
  EXPECT_EQ(max_scale_for({320, 240}, 500, 300), 1);
  // A unit of zero height must give 1, not a division by zero.
  EXPECT_EQ(max_scale_for({320, 0}, 3000, 3000), 1);
  // A stored scale beyond what fits is held at the maximum; below 2 it is 1.
  EXPECT_EQ(effective_scale(9, 6), 6);
  EXPECT_EQ(effective_scale(3, 4), 3);
  EXPECT_EQ(effective_scale(0, 4), 1);
  EXPECT_EQ(effective_scale(-5, 4), 1);
}

TEST(WindowLayout, WindowAt4To3Scale3WithBothBars) {
  const UnitSize unit = unit_size({320, 240, 4.0 / 3.0, {}}, config::BorderSize::small, config::AspectMode::machine);
  const BarHeights bars = bar_heights(true, true, false);
  const int scale = effective_scale(3, max_scale_for(unit, 3840, 2160));
  EXPECT_EQ(unit.width * scale, 960);
  // 240 * 3 = 720, so the two bars together take 68.
  EXPECT_EQ(unit.height * scale + bars.top + bars.bottom, 788);
  EXPECT_EQ(bar_heights(false, false, false).top, 19);
  // A true third argument removes both bars, whatever the first two ask for.
  EXPECT_EQ(bar_heights(true, true, true).top + bar_heights(true, true, true).bottom, 0);
}

TEST(WindowLayout, WindowIsPulledBackOntoTheUsableArea) {
  const Rect usable{0, 0, 1920, 1040};
  // The first value is the top border. The furthest position that fits is 1920 - 1 - 960 = 959
  // across and 1040 - 1 - 788 = 251 down.
  const Borders borders{30, 1, 1, 1};
  struct Case {
    Point at;
    std::int64_t width, height;
    Point expected;
  } const cases[] = {
      {{100, 100}, 960, 788, {100, 100}},   // fits: stays
      {{1500, 600}, 960, 788, {959, 251}},  // off the bottom right: pulled back
      {{-200, -50}, 960, 788, {1, 30}},     // off the top left: below the title bar
      {{300, 300}, 2500, 1500, {1, 30}},    // larger than the area: pinned top-left
  };
  for (const Case& c : cases) EXPECT_EQ(pull_onto_area(c.at, c.width, c.height, usable, borders), c.expected);
}

}  // namespace
}  // namespace plena::frontend
