#include "frontend/loop_rules.hpp"

#include <gtest/gtest.h>

namespace plena::frontend {
namespace {

TEST(LoopRules, JoystickOptionIdsNameAPort) {
  const struct {
    const char* id;
    std::optional<std::uint32_t> port;
  } cases[] = {
      {"joystick1", 1},
      {"joystick01", 1},
      {"joystick12", 12},
      {"joystick", std::nullopt},
      {"joystick0", std::nullopt},
      {"joystick00", std::nullopt},
      {"joystick100", std::nullopt},
      {"joystick1a", std::nullopt},
      {"Joystick1", std::nullopt},
      {"xjoystick1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(joystick_option_port(c.id), c.port) << c.id;
}

TEST(LoopRules, LowRingSkipsOneFrameNeverTwo) {
  FrameSkip skip;
  const AudioFill low{true, 4800, 1199};  // below 4800 / 4
  EXPECT_TRUE(skip.skip_new_frame(low, false));
  EXPECT_FALSE(skip.skip_new_frame(low, false));
  EXPECT_TRUE(skip.skip_new_frame(low, false));
  EXPECT_EQ(skip.skipped_frames, 2u);
}

TEST(LoopRules, SkipRuleNeedsAThrottledStreamBelowAQuarter) {
  const struct {
    const char* what;
    AudioFill audio;
    bool unthrottled;
    bool skips;
  } cases[] = {
      {"at a quarter", {true, 4800, 1200}, false, false},
      {"quarter by integer division", {true, 4803, 1200}, false, false},
      {"just below", {true, 4803, 1199}, false, true},
      {"unthrottled", {true, 4800, 0}, true, false},
      {"no stream", {false, 4800, 0}, false, false},
      {"no target", {true, 0, 0}, false, false},
  };
  for (const auto& c : cases) {
    FrameSkip skip;
    EXPECT_EQ(skip.skip_new_frame(c.audio, c.unthrottled), c.skips) << c.what;
    EXPECT_EQ(skip.skipped_last_frame, c.skips) << c.what;
  }
}

TEST(LoopRules, FrameRateOverTheLastSecondRestartsWhenTheCountGoesBack) {
  constexpr std::int64_t second = FrameRate::interval_ns;
  FrameRate rate;
  rate.count(100, 0);
  EXPECT_EQ(rate.measured(), std::nullopt);  // the first second has not passed
  rate.count(150, second - 1);
  EXPECT_EQ(rate.measured(), std::nullopt);
  rate.count(200, 2 * second);
  EXPECT_NEAR(rate.value(), 50.0, 1e-6);  // 50 frames over the last second
  rate.count(10, 3 * second);
  EXPECT_NEAR(rate.value(), 50.0, 1e-6);  // a new start, not a negative count
  rate.count(60, 4 * second);
  EXPECT_DOUBLE_EQ(rate.value(), 50.0);
  // Counted every 20 ms at 50 frames a second, and then nothing for a second: each tenth of
  // a second the figure is what ran over the second before it.
  std::uint64_t frames = 60;
  std::int64_t now = 4 * second;
  for (int pass = 0; pass < 100; ++pass) rate.count(++frames, now += second / 50);
  EXPECT_NEAR(rate.value(), 50.0, 1.0);
  for (int pass = 0; pass < 50; ++pass) rate.count(frames, now += second / 50);
  EXPECT_NEAR(rate.value(), 0.0, 1.0);
  // A count after the window was held five seconds, the machine at its rate all along.
  frames += 250;
  rate.count(frames, now += 5 * second);
  EXPECT_NEAR(rate.value(), 50.0, 1e-6);
  EXPECT_EQ(rate.measured().has_value(), true);
}

// The stretches of one load (its blocks, the typing before them) are one piece of news; a
// load that starts long after the last one ended, or on a new machine, is news again.
TEST(LoopRules, FreeRunsCloseTogetherAreOneLoad) {
  constexpr std::int64_t second = 1'000'000'000;
  FastLoadNews news;
  EXPECT_TRUE(news.follow(true, 0));
  EXPECT_FALSE(news.follow(true, second)) << "still the same run";
  EXPECT_FALSE(news.follow(false, 2 * second));
  EXPECT_FALSE(news.follow(true, 3 * second)) << "the next block of the same load";
  EXPECT_FALSE(news.follow(false, 4 * second));
  EXPECT_TRUE(news.follow(true, 4 * second + FastLoadNews::same_load_ns)) << "a new load";
  news.follow(false, 20 * second);
  news.forget();
  EXPECT_TRUE(news.follow(true, 21 * second)) << "a new machine's first load";
}

}  // namespace
}  // namespace plena::frontend
