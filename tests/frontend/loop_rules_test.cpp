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

TEST(LoopRules, FrameRateOverAtLeastASecondRestartsWhenTheFrameGoesBack) {
  FrameRate rate;
  rate.count(100, 0);
  EXPECT_EQ(rate.value(), 0.0);  // the first second has not passed
  rate.count(150, FrameRate::interval_ns - 1);
  EXPECT_EQ(rate.value(), 0.0);
  rate.count(200, 2 * FrameRate::interval_ns);
  EXPECT_DOUBLE_EQ(rate.value(), 100.0);  // 200 frames over two seconds
  rate.count(10, 3 * FrameRate::interval_ns);
  EXPECT_DOUBLE_EQ(rate.value(), 100.0);  // a new start, not a negative count
  rate.count(60, 4 * FrameRate::interval_ns);
  EXPECT_DOUBLE_EQ(rate.value(), 50.0);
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
