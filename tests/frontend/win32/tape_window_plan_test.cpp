/*
 * Checks what the tape window shows and asks for, using a recorder model in place of a real
 * window. The model is cleared, given blocks and then a status; display content, button states and
 * list updates are read from it. Button presses come back as requests, which are merged until they
 * are carried out.
 */
#include "frontend/win32/tape_window_plan.hpp"

#include <gtest/gtest.h>

namespace plena::frontend::win32 {
namespace {

TEST(TapeDisplay, GeometryFollowsTheDpi) {
  const PixelRect item{0, 0, 400, 80};
  const TapeDisplayGeometry at96 = tape_display_geometry(item, 96);
  EXPECT_EQ(at96, (TapeDisplayGeometry{8, 392, 4, 72, 24, 6}));
  EXPECT_EQ(tape_filled_width(at96, 0.5), 192);
  EXPECT_EQ(tape_filled_width(at96, 0.0), 0);
  // At 144 DPI the margins 8 and 4 and the length 6 grow by half to 12, 6 and 9, while the item
  // keeps its 400 by 80 pixels. The line height therefore shrinks with the space left: 72 / 3 =
  // 24, but 68 / 3 rounds to 23.
  EXPECT_EQ(tape_display_geometry(item, 144), (TapeDisplayGeometry{12, 388, 6, 68, 23, 9}));
}

TEST(TapeDisplay, StateColours) {
  // Red is in the high byte here, the reverse of a GDI COLORREF, which keeps red in the low byte.
  EXPECT_EQ(tape_state_colour(true, false), 0x6EEB82u);   // 110, 235, 130
  EXPECT_EQ(tape_state_colour(true, true), 0x6EEB82u);    // playing wins
  EXPECT_EQ(tape_state_colour(false, true), 0xFFBE3Cu);   // 255, 190, 60
  EXPECT_EQ(tape_state_colour(false, false), 0x96A096u);  // 150, 160, 150
}

// Makes a loaded deck. All blocks are data blocks, and the tests rely on row n of the list being
// block n.
TapeRecorderModel deck(std::size_t blocks, std::uint64_t current) {
  TapeRecorderModel model;
  model.clear();
  std::vector<MediaBlockInfo> list(blocks);
  for (auto& block : list) block.kind = MediaBlockKind::data;
  model.set_blocks(std::move(list));
  TapeStatus status;
  status.has_recorder = true;
  status.has_tape = true;
  status.name = "juego.tap";
  status.block_count = blocks;
  status.current_block = current;
  model.set_status(status);
  return model;
}

TEST(TapeDisplay, ContentRepaintsOnlyWhenItChanges) {
  TapeRecorderModel model = deck(6, 3);
  const TapeDisplayContent before = tape_display_content(model);
  EXPECT_EQ(before.title, "juego.tap");
  // Content is compared by value, so two plans of an unchanged model must be equal or the display
  // would repaint for nothing.
  EXPECT_EQ(tape_display_content(model), before);
  TapeStatus status = model.status;
  status.current_block = 4;
  model.set_status(status);
  EXPECT_NE(tape_display_content(model), before);

  TapeRecorderModel none;
  none.clear();
  const TapeDisplayContent empty = tape_display_content(none);
  EXPECT_FALSE(empty.title.empty());
  EXPECT_TRUE(empty.block_line.empty() && empty.state.empty());
  EXPECT_EQ(empty.fraction, 0.0);
}

TEST(TapeButtons, EnabledAndPressedStates) {
  TapeRecorderModel model;
  model.clear();
  for (std::uint8_t b = 0; b < 8; ++b) EXPECT_FALSE(model.button_enabled(b)) << int(b);
  TapeStatus status;
  status.has_recorder = true;
  model.set_status(status);
  // With a recorder but no tape, insert is the only button that works.
  for (std::uint8_t b = 0; b < 8; ++b) EXPECT_EQ(model.button_enabled(b), b == tape_button_insert) << int(b);
  status.has_tape = true;
  status.playing = true;
  status.block_count = 2;
  model.set_status(status);
  EXPECT_FALSE(model.button_enabled(tape_button_record));
  // Pressed shows the running state, so while the tape plays only play is down among the three
  // checked.
  EXPECT_TRUE(tape_button_pressed(model, tape_button_play));
  EXPECT_FALSE(tape_button_pressed(model, tape_button_pause));
  EXPECT_FALSE(tape_button_pressed(model, tape_button_stop));
}

TEST(TapeList, TheMarkMovingRewritesTwoRowsAndNewRowsRefill) {
  const std::vector<std::uint64_t> rows = {0, 1, 2, 3, 4, 5};
  // The arguments are whether the block list is new, the rows shown, the rows wanted, the old mark
  // and the new one. Only the row losing the mark and the row gaining it are rewritten.
  const TapeListPlan moved = plan_tape_list(false, rows, rows, 3, 4);
  EXPECT_FALSE(moved.refill);
  EXPECT_EQ(moved.rewrite, (std::vector<std::uint64_t>{3, 4}));
  EXPECT_TRUE(plan_tape_list(false, rows, rows, 4, 4).rewrite.empty());
  EXPECT_FALSE(plan_tape_list(false, rows, rows, 4, 4).refill);
  // With no earlier mark there is just one row to rewrite.
  EXPECT_EQ(plan_tape_list(false, rows, rows, std::nullopt, 0).rewrite, (std::vector<std::uint64_t>{0}));
  EXPECT_TRUE(plan_tape_list(true, rows, rows, 4, 4).refill);  // a new block list
  EXPECT_TRUE(plan_tape_list(false, rows, {0, 1, 2}, 2, 2).refill);
  // The length is the same and only the last row differs, so the rows themselves must be compared
  // and not just their number.
  EXPECT_TRUE(plan_tape_list(false, rows, {0, 1, 2, 3, 4, 6}, 4, 4).refill);
}

TEST(TapeList, SeeksNeedAVisibleRowA32BitBlockAndATape) {
  TapeRecorderModel model = deck(6, 0);
  EXPECT_EQ(tape_seek_block(model, 2), 2u);
  EXPECT_FALSE(tape_seek_block(model, 6));
  // Written straight into the rows, since 2^32 is the first block number that does not fit in 32
  // bits and no real list could be that long here.
  model.rows[2] = std::uint64_t{1} << 32;
  EXPECT_FALSE(tape_seek_block(model, 2));
  model.status.has_tape = false;
  EXPECT_FALSE(tape_seek_block(model, 1));
}

TEST(TapeRequests, LaterPressesWinAndInsertStays) {
  TapeRecorderModel model = deck(6, 1);
  TapeRecorderRequests pending;
  pending.merge(model.press(tape_button_insert));
  pending.merge(model.press(tape_button_next));
  // With row 4 selected, play also asks for a seek to block 4, and its order replaces whatever
  // next had asked for.
  model.selected_row = 4;
  pending.merge(model.press(tape_button_play));
  EXPECT_TRUE(pending.insert);
  EXPECT_EQ(pending.seek_block, 4u);
  EXPECT_EQ(pending.order, PLENA_MEDIA_PLAY);
  // Rewind replaces the play order but must not drop the insert or the seek that are still
  // pending.
  pending.merge(model.press(tape_button_rewind));
  EXPECT_EQ(pending.order, PLENA_MEDIA_REWIND);
  EXPECT_TRUE(pending.insert);
  EXPECT_EQ(pending.seek_block, 4u);
  // A disabled button asks for nothing.
  EXPECT_EQ(model.press(tape_button_record), TapeRecorderRequests{});
}

TEST(TapeTooltips, DropTheAmpersand) {
  for (std::uint8_t b = 0; b < 8; ++b) EXPECT_EQ(tape_tooltip(b).find('&'), std::string::npos);
  // There are eight buttons, 0 to 7; a number past them gives an empty text.
  EXPECT_EQ(tape_tooltip(9), "");
}

}  // namespace
}  // namespace plena::frontend::win32
