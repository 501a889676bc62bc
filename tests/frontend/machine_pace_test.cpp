#include "frontend/machine_pace.hpp"

#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/recording_services.hpp"

namespace plena::frontend {
namespace {

// The machine takes a speed request only while `window.accept` holds.
struct Recorder {
  RecordingServices window;
  std::vector<bool> pauses;
  MachinePace pace{window};
  std::vector<std::uint32_t> speeds() const {
    std::vector<std::uint32_t> asked;
    for (const SessionCommand& command : window.posted) {
      if (const auto* speed = std::get_if<commands::SetSpeed>(&command)) asked.push_back(speed->speed);
    }
    return asked;
  }
  MachinePace::PauseRequest pause_request() {
    return [this](bool pause) { pauses.push_back(pause); };
  }
};

TEST(MachinePace, TurboGivesBackTheSpeedBeforeItEvenWhenTheMachineRefusedTheTurbo) {
  Recorder r;
  r.pace.change_speed(4);
  r.window.accept = false;
  r.pace.start_turbo();
  EXPECT_TRUE(r.pace.turbo_held());
  EXPECT_EQ(r.pace.speed(), 4u);
  r.window.accept = true;
  r.pace.start_turbo();  // held already: no second request
  r.pace.end_turbo();
  r.pace.end_turbo();  // released already
  EXPECT_EQ(r.speeds(), (std::vector<std::uint32_t>{4, 0, 4}));
  EXPECT_FALSE(r.pace.turbo_held());
  EXPECT_EQ(r.pace.speed(), 4u);
}

TEST(MachinePace, BackgroundPauseIsAskedOnceAndResumesOnlyItsOwn) {
  Recorder r;
  r.pace.follow_background(true, r.pause_request());
  r.pace.set_paused(true);  // the session's answer
  r.pace.follow_background(true, r.pause_request());
  r.pace.follow_background(false, r.pause_request());
  r.pace.set_paused(false);
  EXPECT_EQ(r.pauses, (std::vector<bool>{true, false}));

  r.pace.set_paused(true);  // the user's own pause
  r.pace.follow_background(true, r.pause_request());
  r.pace.follow_background(false, r.pause_request());
  EXPECT_EQ(r.pauses.size(), 2u);
  EXPECT_FALSE(r.pace.auto_paused());
}

// The session says whether its free run is a load at the normal speed: a free run it began at
// 4x and tells of after the window went back to the normal speed is no load.
TEST(MachinePace, OnlyAFreeRunAtNormalSpeedIsAFastLoad) {
  Recorder r;
  r.pace.set_unthrottled(true, false);
  EXPECT_FALSE(r.pace.fast_loading());
  r.pace.set_unthrottled(true, true);
  EXPECT_TRUE(r.pace.fast_loading());
  r.pace.start_turbo();
  EXPECT_FALSE(r.pace.fast_loading());
  r.pace.end_turbo();
  r.pace.machine_started();
  EXPECT_FALSE(r.pace.fast_loading());
}

// Each free run counts once, from its start: told again while running free it is the same.
TEST(MachinePace, FreeRunsAreCountedEachOnce) {
  Recorder r;
  EXPECT_EQ(r.pace.free_runs(), 0u);
  for (const bool unthrottled : {true, true, false, false, true, false})
    r.pace.set_unthrottled(unthrottled, unthrottled);
  EXPECT_EQ(r.pace.free_runs(), 2u);
}

// The speed part's figure: the frames really run at normal speed against the machine's
// rate, over a second measured since the last change of speed, pause or free run, so that
// neither a fast load nor a pause shows in it afterwards.
TEST(MachinePace, TheNormalSpeedShareIsMeasuredSinceTheLastChangeOfPace) {
  constexpr std::int64_t second = FrameRate::interval_ns;
  constexpr double hz = 50.0;
  Recorder r;
  r.pace.count_frames(0, 0);
  EXPECT_EQ(r.pace.normal_speed_share(hz), std::nullopt);  // nothing measured yet
  r.pace.count_frames(4000, second);
  EXPECT_DOUBLE_EQ(*r.pace.normal_speed_share(hz), 80.0);   // running free at 4000 frames a second
  EXPECT_EQ(r.pace.normal_speed_share(0.0), std::nullopt);  // no rate to measure against

  r.pace.set_paused(true);
  EXPECT_EQ(r.pace.normal_speed_share(hz), std::nullopt);
  r.pace.count_frames(4000, 2 * second);
  r.pace.set_paused(false);
  r.pace.count_frames(4000, 3 * second);
  EXPECT_EQ(r.pace.normal_speed_share(hz), std::nullopt);  // the pause is no part of the measure
  r.pace.count_frames(4050, 4 * second);
  EXPECT_DOUBLE_EQ(*r.pace.normal_speed_share(hz), 1.0);

  r.pace.set_unthrottled(true, true);  // a fast load
  r.pace.count_frames(9000, 5 * second);
  EXPECT_EQ(r.pace.normal_speed_share(hz), std::nullopt);
  r.pace.set_unthrottled(false, false);
  r.pace.count_frames(9010, 5 * second + 200'000'000);
  EXPECT_EQ(r.pace.normal_speed_share(hz), std::nullopt);  // the frames of the load do not count
  r.pace.count_frames(9060, 6 * second + 200'000'000);
  EXPECT_DOUBLE_EQ(*r.pace.normal_speed_share(hz), 1.0);

  r.pace.change_speed(2);
  EXPECT_EQ(r.pace.normal_speed_share(hz), std::nullopt);
  r.pace.count_frames(9160, 7 * second + 200'000'000);
  r.pace.change_speed(1);
  r.pace.count_frames(9160, 7 * second + 200'000'000);
  r.pace.count_frames(9210, 8 * second + 200'000'000);
  EXPECT_DOUBLE_EQ(*r.pace.normal_speed_share(hz), 1.0);
  // A machine that ran nothing for a second is measured at 0, not left unmeasured.
  r.pace.count_frames(9210, 9 * second + 200'000'000);
  EXPECT_EQ(r.pace.normal_speed_share(hz), 0.0);
}

}  // namespace
}  // namespace plena::frontend
