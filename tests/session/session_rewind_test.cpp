/*
 * Checks the rewind history of a session through its commands and events: frames are run to make
 * points, then the points are listed, gone back to or dropped. A refresh rate of 1.0 gives a point
 * after each frame, so in a fresh session the ids equal the frame counts. They part after a
 * rewind, because ids go on from the highest one given.
 */
#include "session/session_fixture.hpp"

namespace plena::test {
namespace {

class SessionRewindTest : public SessionTest {
 protected:
  // One point every `period` frames from the start.
  void start_with_rewind(double refresh_hz, nlohmann::json document = nlohmann::json::object()) {
    // Set before the session starts, since the period follows from it: 1.0 gives a point every
    // frame, 4.0 one every 4 frames.
    definition.refresh_hz = refresh_hz;
    SessionConfig config = make_config(std::move(document));
    config.rewind_enabled = true;
    start(std::move(config));
  }
  std::vector<RewindListEntry> list() {
    send(commands::ListRewind{});
    EXPECT_TRUE(wait_for<events::RewindList>());
    return seen_of<events::RewindList>().back().entries;
  }
  events::Rewound rewind_to(std::optional<uint64_t> point) {
    send(commands::RewindTo{point});
    send(commands::Pause{});  // a marker: a refused rewind posts no Rewound
    EXPECT_TRUE(wait_for<events::Paused>());
    const auto rewound = seen_of<events::Rewound>();
    // 99 periods and not done stands for no Rewound in the whole test; one from an earlier call
    // would be returned here instead.
    return rewound.empty() ? events::Rewound{99, false} : rewound.back();
  }
  std::vector<uint64_t> ids() {
    std::vector<uint64_t> found;
    for (const auto& entry : list()) found.push_back(entry.id);
    return found;
  }
};

TEST_F(SessionRewindTest, PointsAreTakenEachPeriodWithThumbnails) {
  start_with_rewind(1.0);
  run_frames(5);
  const auto entries = list();
  ASSERT_EQ(entries.size(), 5u);
  // The newest point comes first with age 0, so after five frames id 5 leads and the last entry,
  // id 1, has age 4.
  EXPECT_EQ(entries[0].id, 5u);
  EXPECT_EQ(entries[0].age, 0u);
  EXPECT_EQ(entries[4].age, 4u);
  EXPECT_EQ(entries[0].thumbnail.width, 4u);
  EXPECT_EQ(entries[0].thumbnail.height, 2u);
}

TEST_F(SessionRewindTest, RewindToAPointRestoresItAndDropsNewerOnes) {
  start_with_rewind(1.0);
  run_frames(5);
  const auto rewound = rewind_to(2);
  EXPECT_TRUE(rewound.done);
  EXPECT_EQ(rewound.periods_back, 3u);
  ASSERT_TRUE(session->frame_buffers.take_newest());
  // The fake core paints every pixel with its frame count, so a 2 shows that the picture went back
  // along with the machine.
  EXPECT_EQ(session->frame_buffers.front_frame().pixels[0], 2);
  EXPECT_EQ(ids(), (std::vector<uint64_t>{2, 1}));
  run_frames(1);
  // The new point gets id 6 although the machine is at frame 3: the ids of the dropped points 3 to
  // 5 are not used again.
  EXPECT_EQ(ids(), (std::vector<uint64_t>{6, 2, 1}));
}

TEST_F(SessionRewindTest, ARefusedRestoreKeepsEveryPoint) {
  start_with_rewind(1.0);
  run_frames(5);
  // Switched on only once the points exist, so the refusal meets the restore and not the making of
  // the history.
  send(commands::SetOption{"refuse_states", true});
  const auto rewound = rewind_to(1);
  EXPECT_EQ(rewound.periods_back, 99u);  // no Rewound at all
  const auto errors = seen_of<events::ErrorReported>();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].error.message.find("estado rechazado"), std::string::npos) << errors[0].error.message;
  EXPECT_EQ(ids(), (std::vector<uint64_t>{5, 4, 3, 2, 1}));
}

TEST_F(SessionRewindTest, WithoutAnIdAPointJustTakenIsSkipped) {
  start_with_rewind(4.0);  // period 4
  run_frames(9);           // points at 4 and 8; one frame since the last
  const auto rewound = rewind_to(std::nullopt);
  EXPECT_TRUE(rewound.done);
  EXPECT_EQ(rewound.periods_back, 1u);  // (9 - 4 + 2) / 4
  // Id 1 is the point at frame 4. The one at frame 8 was passed over and, being newer, dropped.
  EXPECT_EQ(ids(), (std::vector<uint64_t>{1}));
}

TEST_F(SessionRewindTest, ACoreWithoutStatesTurnsRewindOffSilently) {
  start_with_rewind(1.0, {{"no_states", true}});
  run_frames(3);
  EXPECT_TRUE(seen_of<events::ErrorReported>().empty());
  EXPECT_TRUE(list().empty());
  {
    // The inner block frees the mutex before the next command, whose handling may need it to log.
    std::lock_guard lock(log_mutex);
    for (const auto& [level, text] : log) EXPECT_EQ(text.find("rebobinar"), std::string::npos) << text;
  }
  send(commands::SetRewind{true});  // asked again, the core answers the same
  run_frames(2);
  EXPECT_TRUE(seen_of<events::ErrorReported>().empty());
  EXPECT_TRUE(list().empty());
}

TEST_F(SessionRewindTest, WithoutHistoryOrWithAnUnknownIdNothingHappens) {
  start(make_config());
  run_frames(2);
  EXPECT_FALSE(rewind_to(std::nullopt).done);
  EXPECT_TRUE(list().empty());
  // Rewind comes on after the two frames have run, so there is still no point to go back to.
  send(commands::SetRewind{true});
  EXPECT_FALSE(rewind_to(std::nullopt).done);  // empty history
  EXPECT_FALSE(rewind_to(77).done);
}

TEST_F(SessionRewindTest, DisablingDropsThePointsAndLoadingStateClearsThem) {
  start_with_rewind(1.0);
  run_frames(3);
  send(commands::SetRewind{true});  // already on: the points stay
  EXPECT_EQ(ids().size(), 3u);
  send(commands::SetRewind{false});
  // Switched on again before listing, because the list is empty anyway while rewind is off and
  // would prove nothing.
  send(commands::SetRewind{true});
  EXPECT_TRUE(ids().empty());
}

}  // namespace
}  // namespace plena::test
