/*
 * Plays the picture settings window frame by frame with a simulated mouse and checks which
 * requests it returns and what it leaves in its state. A test opens the window through that state,
 * draws some frames so that its widgets can be found, then aims at the middle of one. Press, move
 * and release are each followed by a frame of their own, because a request is tied to the frame
 * that saw the input. Results pile up in order, so a test clears them just before the stretch it
 * wants to judge.
 */
#include <gtest/gtest.h>

#include "support/imgui_driver.hpp"
#include "ui/imgui/picture_window.hpp"

namespace plena::frontend {
namespace {

using test::ImGuiDriver;

// Frames of the picture window alone; the requests of each frame, in order.
struct PictureFrames {
  // Held by reference, so the driver must outlive the frames built on it.
  ImGuiDriver& driver;
  PictureWindowState state;
  std::vector<PictureSettingsRequests> results;

  void frame() {
    driver.raw_frame([&] { results.push_back(ImGuiUi::picture_window(state)); });
  }
};

TEST(PictureWindow, NeutralValuesDisableResetAndNormalButtons) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  PictureFrames frames{driver, {}, {}};
  frames.state.open = true;
  for (int i = 0; i < 3; ++i) frames.frame();
  ASSERT_TRUE(driver.find("Restablecer###image48"));
  ASSERT_TRUE(driver.find("Normal###normal0"));
  // Disabled buttons take no click.
  const auto reset = *driver.find("Restablecer###image48");
  // The pointer rests on the button for one frame before the press, as a real hand would.
  driver.move_to((reset.x0 + reset.x1) / 2, (reset.y0 + reset.y1) / 2);
  frames.frame();
  driver.mouse_button(true);
  frames.frame();
  driver.mouse_button(false);
  frames.frame();
  for (const auto& result : frames.results) EXPECT_EQ(result, PictureSettingsRequests{});

  // One value off neutral is enough to make its own Normal button work; the others stay neutral,
  // so afterwards the whole set must equal the defaults again.
  frames.state.values.contrast = 150;
  frames.results.clear();
  frames.frame();
  const auto normal = *driver.find("Normal###normal1");
  driver.move_to((normal.x0 + normal.x1) / 2, (normal.y0 + normal.y1) / 2);
  frames.frame();
  driver.mouse_button(true);
  frames.frame();
  driver.mouse_button(false);
  frames.frame();
  // The click spans three frames and the test does not care which one answers, so their requests
  // are merged.
  PictureSettingsRequests merged;
  for (const auto& result : frames.results) merged.merge(result);
  EXPECT_TRUE(merged.changed);
  EXPECT_TRUE(merged.commit);
  EXPECT_EQ(merged.values, PictureSettings{});
  EXPECT_EQ(frames.state.values, PictureSettings{});
}

TEST(PictureWindow, DragChangesEveryMovingFrameAndCommitsOnceOnRelease) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  PictureFrames frames{driver, {}, {}};
  frames.state.open = true;
  for (int i = 0; i < 3; ++i) frames.frame();
  const auto slider = *driver.find("##image0");
  const float y = (slider.y0 + slider.y1) / 2;
  const float x = (slider.x0 + slider.x1) / 2;  // brightness 0 sits in the middle
  driver.move_to(x, y);
  frames.frame();
  driver.mouse_button(true);
  frames.frame();
  // Drops the frames up to the press, so that only the three moving frames are judged: 30, 60 and
  // 90 pixels right of the middle.
  frames.results.clear();
  for (int step = 1; step <= 3; ++step) {
    driver.move_to(x + 30.0f * static_cast<float>(step), y);
    frames.frame();
  }
  for (const auto& result : frames.results) {
    EXPECT_TRUE(result.changed);
    EXPECT_FALSE(result.commit);
  }
  EXPECT_TRUE(frames.state.edit_pending);
  frames.results.clear();
  driver.mouse_button(false);
  frames.frame();
  frames.frame();
  // Index 0 is the frame that saw the release and index 1 the one after it, which must not commit
  // again.
  ASSERT_EQ(frames.results.size(), 2u);
  EXPECT_TRUE(frames.results[0].commit);
  EXPECT_FALSE(frames.results[1].commit);
  EXPECT_GT(frames.state.values.brightness, 0);
  EXPECT_FALSE(frames.state.edit_pending);

  // A press that never moves the value asks for nothing.
  const float at = (slider.x0 + slider.x1) / 2 + 30.0f * 3;
  // This is the spot where the drag ended, 90 pixels right of the middle, so pressing here gives
  // the value already set.
  driver.move_to(at, y);
  frames.frame();
  frames.results.clear();
  driver.mouse_button(true);
  frames.frame();
  driver.mouse_button(false);
  frames.frame();
  for (const auto& result : frames.results) EXPECT_EQ(result, PictureSettingsRequests{});
}

// One pointer cannot hold a slider and press Close at once; an edit left pending (a drag
// the window never saw released) stands for it.
TEST(PictureWindow, ClosingDuringAnEditCommits) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  for (const bool pending : {true, false}) {
    PictureFrames frames{driver, {}, {}};
    frames.state.open = true;
    for (int i = 0; i < 3; ++i) frames.frame();
    frames.state.edit_pending = pending;
    const auto close = driver.find("Cerrar###image392");
    ASSERT_TRUE(close);
    driver.move_to((close->x0 + close->x1) / 2, (close->y0 + close->y1) / 2);
    frames.frame();
    driver.mouse_button(true);
    frames.frame();
    driver.mouse_button(false);
    // Cleared after the release is sent but before it is drawn, which leaves exactly the closing
    // frame to look at.
    frames.results.clear();
    frames.frame();
    ASSERT_EQ(frames.results.size(), 1u);
    EXPECT_EQ(frames.results[0].commit, pending);
    EXPECT_FALSE(frames.results[0].changed);
    EXPECT_FALSE(frames.state.open);
    EXPECT_FALSE(frames.state.edit_pending);
    // The driver is shared by both passes, so the pointer leaves the button before the next window
    // is drawn.
    driver.move_to(5, 700);
  }
}

}  // namespace
}  // namespace plena::frontend
