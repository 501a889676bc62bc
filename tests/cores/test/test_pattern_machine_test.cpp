/*
 * Runs TestPatternMachine directly and checks its picture, sound, timing and input against fixed
 * numbers. Machines come from the stored definition or a hand-made Setup, advance through run() or
 * run_ticks(), and are read back through framebuffer(), samples() and the counters. Input tests
 * choose a port device, apply a state and call draw() so that the change shows. A white line sits
 * on row frame() % pattern_height, so the pixel checks depend on how many frames have run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cores/test/test_pattern_machine.hpp"
#include "test_host.hpp"

namespace plena::cores::test {
namespace {

TestPatternMachine stored_machine() {
  auto map = sdk::read_input_map(stored_definition());
  EXPECT_TRUE(map);
  TestPatternMachine::Setup setup;
  setup.input_map = std::move(*map);
  return TestPatternMachine(std::move(setup));
}

// Rows lie one after another, so (37, 2) is element 2 * pattern_width + 37. The caller keeps x and
// y inside the picture.
std::uint32_t pixel(const TestPatternMachine& m, std::int64_t x, std::int64_t y) {
  return m.framebuffer()[static_cast<std::size_t>(y * pattern_width + x)];
}

// Sample frames at which the left level changes during the last frame, the first
// sample compared with the level before the frame.
std::vector<std::size_t> toggles(const TestPatternMachine& m, bool high_before) {
  std::vector<std::size_t> at;
  bool high = high_before;
  for (std::size_t i = 0; i < pattern_sample_frames; ++i) {
    const bool now = m.samples()[2 * i] > 0;
    if (now != high) {
      at.push_back(i);
    }
    high = now;
  }
  return at;
}

// The bounds of the pixels of one colour, as {x0, y0, x1, y1}.
std::array<std::int64_t, 4> box_of(const TestPatternMachine& m, std::uint32_t colour) {
  // The box starts inside out. A colour that is absent leaves it so, and -1 at index 2 then means
  // no such pixel.
  std::array<std::int64_t, 4> box{pattern_width, pattern_height, -1, -1};
  for (std::int64_t y = 0; y < pattern_height; ++y) {
    if (static_cast<std::uint64_t>(y) == m.frame() % pattern_height) {
      continue;  // the white line
    }
    for (std::int64_t x = 0; x < pattern_width; ++x) {
      if (pixel(m, x, y) == colour) {
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
      }
    }
  }
  return box;
}

TEST(TestPattern, FirstFramePicture) {
  TestPatternMachine m = stored_machine();
  EXPECT_EQ(m.ticks_per_frame(), 70000u);
  m.run();
  EXPECT_EQ(m.frame(), 1u);
  EXPECT_EQ(m.tick(), 70000u);
  for (std::int64_t x = 0; x < pattern_width; ++x) {
    EXPECT_EQ(pixel(m, x, 1), 0xFFFFFFu);
  }
  // After one frame the bars have moved by 2 pixels, so the first 40-pixel bar ends at x 37. Row 1
  // is left out because it holds the white line.
  for (std::int64_t y : {0, 2, 239}) {
    EXPECT_EQ(pixel(m, 0, y), 0xC0C0C0u);
    EXPECT_EQ(pixel(m, 37, y), 0xC0C0C0u);
    EXPECT_EQ(pixel(m, 38, y), 0xC0C000u);
  }
}

TEST(TestPattern, Sound) {
  TestPatternMachine m = stored_machine();
  m.run();
  EXPECT_EQ(m.samples()[0], -4096);
  EXPECT_EQ(m.samples()[1], -2048);
  EXPECT_EQ(m.samples()[2 * 50], 4096);
  EXPECT_EQ(m.samples()[2 * 50 + 1], 2048);
  // The figures fit a phase that gains 880 per sample frame and flips the level at 44100: 51 steps
  // make 44880, hence the first change at index 50. Over 882 sample frames the sum is 776160,
  // which is 17 flips with 26460 left over, and an odd number of flips ends high.
  const auto at = toggles(m, false);
  ASSERT_GE(at.size(), 10u);
  EXPECT_EQ(std::vector<std::size_t>(at.begin(), at.begin() + 10),
            (std::vector<std::size_t>{50, 100, 150, 200, 250, 300, 350, 400, 451, 501}));
  EXPECT_EQ(m.phase(), 26460u);
  EXPECT_TRUE(m.level_high());
  m.run();
  // The phase carries over between frames: 26460 + 21 * 880 = 44940 passes 44100, so the change
  // comes at index 20 and not at 50.
  EXPECT_EQ(toggles(m, true).front(), 20u);

  TestPatternMachine::Setup setup;
  setup.tone_hz = 880;
  TestPatternMachine high(std::move(setup));
  high.run();
  const auto at_880 = toggles(high, false);
  EXPECT_EQ(std::vector<std::size_t>(at_880.begin(), at_880.begin() + 3), (std::vector<std::size_t>{25, 50, 75}));
}

TEST(TestPattern, RunTicksNeverCrossesAFrameEnd) {
  TestPatternMachine m = stored_machine();
  m.run_ticks(69999);
  EXPECT_EQ(m.frame(), 0u);
  m.run_ticks(1);
  EXPECT_EQ(m.frame(), 1u);
  EXPECT_EQ(m.tick(), 70000u);

  TestPatternMachine two = stored_machine();
  two.run_ticks(140000);
  EXPECT_EQ(two.frame(), 2u);

  // run() finishes the frame in progress, here the remaining 35000 ticks, instead of adding a
  // whole one.
  TestPatternMachine half = stored_machine();
  half.run_ticks(35000);
  half.run();
  EXPECT_EQ(half.frame(), 1u);
  EXPECT_EQ(half.tick(), 70000u);
}

TEST(TestPattern, ASlowClockStillRuns) {
  TestPatternMachine::Setup setup;
  setup.clock_hz = 49;
  TestPatternMachine m(std::move(setup));
  EXPECT_EQ(m.ticks_per_frame(), 1u);
  m.run_ticks(3);
  EXPECT_EQ(m.frame(), 3u);
}

TEST(TestPattern, MouseMarker) {
  TestPatternMachine m = stored_machine();
  // At frame 10 the line is clear of rows 0 to 2 and 118 to 122, where markers are expected.
  // box_of skips the line's row and would otherwise cut a marker short.
  for (int i = 0; i < 10; ++i) {
    m.run();  // the white line moves to row 10
  }
  m.set_port_device(find_joystick_table("test-pattern")->find_device("mouse"));
  EXPECT_EQ(m.pointer_mode(), TestPointerMode::mouse);
  m.draw();
  EXPECT_EQ(box_of(m, 0xFFFFFF), (std::array<std::int64_t, 4>{158, 118, 162, 122}));
  // Mouse values are relative: from the centre (160, 120) the move is held at the corner (319, 0),
  // where 3 by 3 pixels of the 5 by 5 marker remain.
  m.apply_input(plena_input_state{0, 500, -500, {}});
  m.draw();
  EXPECT_EQ(box_of(m, 0xFFFFFF), (std::array<std::int64_t, 4>{317, 0, 319, 2}));
  m.apply_input(plena_input_state{1u << 4, 0, 0, {}});
  m.draw();
  EXPECT_EQ(box_of(m, 0xFF0000), (std::array<std::int64_t, 4>{317, 0, 319, 2}));
}

TEST(TestPattern, AxisMarkers) {
  const JoystickTable& table = *find_joystick_table("test-pattern");
  TestPatternMachine paddles = stored_machine();
  paddles.set_port_device(table.find_device("paddles"));
  paddles.draw();
  EXPECT_EQ(pixel(paddles, 159, 80), 0xFFFFFFu);
  EXPECT_EQ(pixel(paddles, 159, 160), 0xFFFFFFu);
  EXPECT_EQ(pixel(paddles, 161, 162), 0xFFFFFFu);
  EXPECT_NE(pixel(paddles, 162, 80), 0xFFFFFFu);

  TestPatternMachine analog = stored_machine();
  for (int i = 0; i < 10; ++i) {
    analog.run();
  }
  analog.set_port_device(table.find_device("analog"));
  analog.draw();
  EXPECT_EQ(box_of(analog, 0xFFFFFF), (std::array<std::int64_t, 4>{157, 117, 161, 121}));
  // Analog values are positions, with -32768 to 32767 spanning the picture, so this is the bottom
  // left corner. A resting axis gives 159 and 119.
  analog.apply_input(plena_input_state{0, -32768, 32767, {}});
  analog.draw();
  EXPECT_EQ(box_of(analog, 0xFFFFFF), (std::array<std::int64_t, 4>{0, 237, 2, 239}));
  analog.apply_input(plena_input_state{0, 32767, -32768, {}});
  analog.draw();
  EXPECT_EQ(box_of(analog, 0xFFFFFF), (std::array<std::int64_t, 4>{317, 0, 319, 2}));

  TestPatternMachine gun = stored_machine();
  for (int i = 0; i < 10; ++i) {
    gun.run();
  }
  gun.set_port_device(table.find_device("lightgun"));
  // Light gun values are pixel coordinates; an x of -1 is off the picture and draws no marker.
  gun.apply_input(plena_input_state{0, -1, 10, {}});
  gun.draw();
  EXPECT_EQ(box_of(gun, 0xFFFFFF)[2], -1);
  gun.apply_input(plena_input_state{0, 0, 239, {}});
  gun.draw();
  EXPECT_EQ(box_of(gun, 0xFFFFFF), (std::array<std::int64_t, 4>{0, 237, 2, 239}));
}

TEST(TestPattern, ButtonsShiftTheBarsInJoystickMode) {
  TestPatternMachine still = stored_machine();
  TestPatternMachine fire = stored_machine();
  TestPatternMachine one = stored_machine();
  // The button bits act as a number times 40 pixels: bit 0 moves the bars on by one, bit 4 by
  // sixteen.
  fire.apply_input(plena_input_state{1u << 4, 0, 0, {}});
  one.apply_input(plena_input_state{1, 0, 0, {}});
  for (TestPatternMachine* m : {&still, &fire, &one}) {
    m->run();
  }
  // The fire bit moves the bars by 640 pixels, twice the pattern's period.
  EXPECT_TRUE(std::ranges::equal(fire.framebuffer(), still.framebuffer()));
  EXPECT_EQ(pixel(one, 0, 0), 0xC0C000u);
  EXPECT_EQ(pixel(one, 37, 0), 0xC0C000u);
  EXPECT_EQ(pixel(one, 38, 0), 0x00C0C0u);
}

TEST(TestPattern, TheSeedTintsAndShiftsTheBars) {
  TestPatternMachine m = stored_machine();
  // With no frame run the seed alone sets the base: 4294967295 % 320 = 255, which is 15 pixels
  // into bar 6.
  m.set_seed(0xFFFFFFFF);
  m.draw();
  // base 4294967295 puts x 0 to 24 in bar 6 (blue), 25 to 64 in bar 7 (black), then
  // bar 0 (grey); the tint 0x3F3F3F lifts each of them.
  EXPECT_EQ(pixel(m, 0, 5), 0x3F3FFFu);
  EXPECT_EQ(pixel(m, 24, 5), 0x3F3FFFu);
  EXPECT_EQ(pixel(m, 25, 5), 0x3F3F3Fu);
  EXPECT_EQ(pixel(m, 64, 5), 0x3F3F3Fu);
  EXPECT_EQ(pixel(m, 65, 5), 0xFFFFFFu);
}

TEST(TestPattern, ResetKeepsTintAndTone) {
  TestPatternMachine::Setup setup;
  setup.tone_hz = 880;
  TestPatternMachine m(std::move(setup));
  const std::uint8_t bytes[] = {1, 2, 3};
  ASSERT_TRUE(m.load_content(sdk::ContentView{PLENA_MEDIA_NONE, "x.bin", bytes}));
  const std::uint32_t seed = m.seed();
  // Two frames put the white line on row 2, so white on row 0 after reset() is the picture of
  // frame 0.
  m.run();
  m.run();
  m.reset();
  EXPECT_EQ(m.frame(), 0u);
  EXPECT_EQ(m.tick(), 0u);
  EXPECT_EQ(m.phase(), 0u);
  EXPECT_FALSE(m.level_high());
  EXPECT_EQ(m.seed(), seed);
  EXPECT_EQ(m.tone_hz(), 880u);
  for (std::int64_t x : {0, 319}) {
    EXPECT_EQ(pixel(m, x, 0), 0xFFFFFFu);
  }
  EXPECT_TRUE(std::ranges::all_of(m.samples(), [](std::int16_t s) { return s == 0; }));
}

}  // namespace
}  // namespace plena::cores::test
