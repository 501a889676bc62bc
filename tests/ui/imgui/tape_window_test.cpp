/*
 * Checks the tape recorder window against its model: which buttons and options can be used, how
 * rows map to tape blocks, and what requests come back. The window both reads and changes the
 * model, so tests look at the model as well as at the returned requests. A test fills the model,
 * draws frames, empties the results with take, then clicks and merges what followed. Where the
 * very frame of a change matters, the press and the release are driven by hand.
 */
#include <gtest/gtest.h>

#include "support/imgui_driver.hpp"
#include "tool_window_samples.hpp"
#include "ui/imgui/imgui_ui.hpp"
#include "window_frames.hpp"

namespace plena::frontend {
namespace {

using test::ImGuiDriver;

struct TapeFrames : WindowFrames<TapeRecorderRequests> {
  TapeRecorderModel model;

  // The draw function points at this object's own model through this, so the object must not be
  // copied or moved.
  explicit TapeFrames(ImGuiDriver& d) : WindowFrames<TapeRecorderRequests>{d, {}, {}} {
    draw = [this] { return ImGuiUi::tape_recorder_window(model); };
  }
  // Joins the requests of all frames since the last take and empties the list, so a second call
  // sees only newer frames.
  TapeRecorderRequests merged() {
    TapeRecorderRequests all;
    for (const auto& r : take()) all.merge(r);
    return all;
  }
  // Reads the eight buttons in index order, so position 7 in the result is button 7.
  std::vector<bool> buttons_enabled() const {
    std::vector<bool> enabled;
    for (int i = 0; i < 8; ++i) enabled.push_back(!item(fmt::format("##recorder-button{}", i)).disabled);
    return enabled;
  }
  // Whether the empty region shows anything but its own background.
  bool region_blank() const {
    // The label is matched by a part of it. If the region is missing the check fails, and an empty
    // rectangle keeps the code below from reading through an empty optional.
    const auto found = driver.find_containing("/##recorder-empty_");
    EXPECT_TRUE(found);
    const auto region = found.value_or(LoggedItem{});
    const auto pixels = driver.read_pixels();
    // Inside the border, whatever rounding the logged rectangle had.
    constexpr int inset = 6;
    // The top left pixel inside the inset serves as the background; any pixel that differs from it
    // counts as content.
    const auto background =
        test::pixel_at(*pixels, static_cast<int>(region.x0) + inset, static_cast<int>(region.y0) + inset);
    for (int y = static_cast<int>(region.y0) + inset; y < static_cast<int>(region.y1) - inset; ++y) {
      for (int x = static_cast<int>(region.x0) + inset; x < static_cast<int>(region.x1) - inset; ++x) {
        if (!(test::pixel_at(*pixels, x, y) == background)) return false;
      }
    }
    return true;
  }
};

TEST(TapeWindow, WithoutRecorderEverythingIsDisabledAndBlank) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  TapeFrames frames(driver);
  frames.model.clear();
  frames.frames(3);
  EXPECT_EQ(frames.model.status_text().title, "esta máquina no tiene grabador de cinta");
  EXPECT_EQ(frames.buttons_enabled(), std::vector<bool>(8, false));
  EXPECT_TRUE(frames.region_blank());

  // A recorder without a tape: only button 7, which asks for a tape to be inserted, can be used.
  TapeStatus status;
  status.has_recorder = true;
  frames.model.set_status(status);
  frames.frames(2);
  EXPECT_EQ(frames.model.status_text().title, "No hay ninguna cinta puesta.");
  EXPECT_EQ(frames.buttons_enabled(), (std::vector<bool>{false, false, false, false, false, false, false, true}));
  EXPECT_FALSE(frames.region_blank());
  frames.take();
  frames.click("##recorder-button7");
  EXPECT_TRUE(frames.merged().insert);
}

TEST(TapeWindow, DoubleClickOnARowMovesTheTape) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  TapeFrames frames(driver);
  fill_playing_tape(frames.model);
  frames.frames(3);
  frames.take();
  frames.click("4##block2");  // the fourth block is the third row of the short list
  // A single click only chooses the row; the tape must stay where it is.
  EXPECT_EQ(frames.model.selected_row, 2u);
  EXPECT_FALSE(frames.merged().seek_block);
  driver.move_to(5, 700);
  frames.frame();
  frames.take();
  frames.double_click("4##block2");
  // Rows and blocks are counted apart. The short list leaves out the pause at block 2, so row 2
  // holds block 3, which is labelled 4 because labels count from one.
  EXPECT_EQ(frames.merged().seek_block, 3u);
  EXPECT_EQ(frames.model.selected_row, 2u);
}

TEST(TapeWindow, DetailedListChangesTheRowsInTheSameFrame) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  TapeFrames frames(driver);
  fill_playing_tape(frames.model);
  frames.model.status.options[tape_option_detailed_list] = false;
  // The option was written straight into the status, so the rows have to be rebuilt by hand to
  // match it.
  frames.model.rebuild_rows();
  frames.frames(3);
  EXPECT_EQ(frames.model.rows.size(), 4u);
  const auto box = frames.item("Lista detallada###recorder-option3");
  EXPECT_FALSE(box.checked);
  driver.move_to((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2);
  frames.frame();
  driver.mouse_button(true);
  frames.frame();
  // Emptied between press and release, so that only the frame that toggles the box remains.
  frames.take();
  driver.mouse_button(false);
  frames.frame();
  auto toggled = frames.take();
  ASSERT_EQ(toggled.size(), 1u);
  EXPECT_EQ(toggled[0].option, (TapeOptionChange{3, true}));
  // Five rows already, before another frame is drawn: the pause has joined the other four.
  EXPECT_EQ(frames.model.rows.size(), 5u);
  frames.frame();
  EXPECT_TRUE(driver.find("3##block2"));  // the pause row
}

TEST(TapeWindow, DisabledOptionShowsUntickedAndCannotChange) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  TapeFrames frames(driver);
  fill_playing_tape(frames.model);
  // An option without a value is one the machine does not offer, which differs from one that is
  // merely off.
  frames.model.status.options[1].reset();
  frames.frames(3);
  const auto option = frames.item("Carga automática###recorder-option1");
  EXPECT_TRUE(option.disabled);
  EXPECT_FALSE(option.checked);
  EXPECT_TRUE(frames.item("Carga rápida###recorder-option0").checked);
  frames.take();
  frames.click("Carga automática###recorder-option1");
  EXPECT_FALSE(frames.merged().option);
  // Still without a value: the click must not turn it into true or false.
  EXPECT_FALSE(frames.model.status.options[1]);
}

TEST(TapeWindow, ClosingEmptiesTheList) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  TapeFrames frames(driver);
  fill_playing_tape(frames.model);
  frames.frames(3);
  frames.take();
  frames.click("Cerrar###recorder392");
  EXPECT_TRUE(frames.merged().closed);
  EXPECT_FALSE(frames.model.open);
  EXPECT_TRUE(frames.model.blocks.empty());
  EXPECT_TRUE(frames.model.rows.empty());
  EXPECT_FALSE(frames.model.selected_row);
  // One frame more with the window closed must return an empty request.
  frames.frame();
  EXPECT_EQ(frames.take().back(), TapeRecorderRequests{});
}

TEST(TapeWindow, PlayWhilePlayingSeeksToTheChosenRow) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  TapeFrames frames(driver);
  fill_playing_tape(frames.model);
  frames.frames(3);
  EXPECT_TRUE(frames.item("##recorder-button1").disabled);  // the current block's row is chosen
  // The tape is at block 1, so choosing row 0 gives the play button something to do although the
  // tape is running.
  frames.click("1##block0");
  frames.frame();
  EXPECT_FALSE(frames.item("##recorder-button1").disabled);
  frames.take();
  frames.click("##recorder-button1");
  const auto requests = frames.merged();
  // Both must come from the one click: the block to move to and the order to play from there.
  EXPECT_EQ(requests.seek_block, 0u);
  EXPECT_EQ(requests.order, PLENA_MEDIA_PLAY);
}

}  // namespace
}  // namespace plena::frontend
