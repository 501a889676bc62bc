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

TEST(MachinePace, OnlyAFreeRunAtNormalSpeedIsAFastLoad) {
  Recorder r;
  r.pace.set_unthrottled(true);
  EXPECT_TRUE(r.pace.fast_loading());
  r.pace.start_turbo();
  EXPECT_FALSE(r.pace.fast_loading());
  r.pace.end_turbo();
  r.pace.machine_started();
  EXPECT_FALSE(r.pace.fast_loading());
}

}  // namespace
}  // namespace plena::frontend
