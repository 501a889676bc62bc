/*
 * Tests the model behind a tape recorder panel without drawing anything. A test feeds it a status
 * snapshot and a block list, then reads back the listed rows, texts, enabled buttons and the
 * requests that a button press returns. A press moves no tape by itself, so a test that needs the
 * outcome passes in the next status. Rows and blocks are numbered apart: the short list leaves out
 * pauses and tones, so row 2 of the sample tape is block 3.
 */
#include "ui/tape_recorder_model.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "defs/ui_language.hpp"
#include "english_interface.hpp"

namespace plena::frontend {
namespace {

class TapeRecorder : public EnglishInterface {
 protected:
  // The fixed 17 bytes are what the expected texts repeat as "(17 bytes)"; the duration test
  // passes its own length in ms.
  static MediaBlockInfo block(MediaBlockKind kind, std::uint64_t ms = 1000) {
    MediaBlockInfo info;
    info.kind = kind;
    info.bytes = 17;
    info.ms = ms;
    return info;
  }

  // Header, data, pause, data, tone: rows 0, 1 and 3 in the short list.
  static std::vector<MediaBlockInfo> mixed_tape() {
    return {block(MediaBlockKind::header), block(MediaBlockKind::data), block(MediaBlockKind::pause),
            block(MediaBlockKind::data), block(MediaBlockKind::tone)};
  }

  // Blocks count from zero here and from one in the texts, so block 1 reads "Block 2 of 5". The
  // count of 5 matches mixed_tape().
  static TapeStatus tape_at(std::uint64_t block, bool playing = false, bool paused = false) {
    TapeStatus status;
    status.has_recorder = true;
    status.has_tape = true;
    status.name = "manic.tzx";
    status.current_block = block;
    status.block_count = 5;
    status.playing = playing;
    status.paused = paused;
    status.options = {true, false, true, false, std::nullopt};
    return status;
  }

  TapeRecorderModel loaded(const TapeStatus& status) {
    TapeRecorderModel model;
    model.clear();
    model.set_status(status);
    model.set_blocks(mixed_tape());
    return model;
  }
};

TEST_F(TapeRecorder, DurationsRoundUpToTheNextTenth) {
  const std::pair<std::uint64_t, std::string_view> cases[] = {
      {0, "0:00.0"}, {1, "0:00.1"}, {100, "0:00.1"}, {101, "0:00.2"}, {59999, "1:00.0"}, {61000, "1:01.0"},
  };
  // A started tenth counts in full: 101 ms gives two tenths, and 59999 ms gives 600 tenths, which
  // carry into the minute as 1:00.0 and not 0:60.0.
  for (const auto& [ms, text] : cases) {
    TapeRecorderModel model;
    model.clear();
    model.set_blocks({block(MediaBlockKind::data, ms)});
    EXPECT_EQ(model.row_texts(0)[2], text) << ms;
  }
}

// A header without a type reads as "Bytes", like type 3, and a kind outside the listed ones (200)
// falls back to "Unknown block".
TEST_F(TapeRecorder, BlockTextsFollowTheKindAndHeaderType) {
  MediaBlockInfo header = block(MediaBlockKind::header);
  header.name = "manic";
  const std::pair<std::optional<std::uint8_t>, std::string_view> headers[] = {
      {0, "Program: manic"}, {1, "Number array: manic"},     {2, "Character array: manic"},
      {3, "Bytes: manic"},   {std::nullopt, "Bytes: manic"},
  };
  for (const auto& [type, text] : headers) {
    header.header_type = type;
    EXPECT_EQ(tape_block_text(header), text);
  }
  const std::pair<MediaBlockKind, std::string_view> kinds[] = {
      {MediaBlockKind::data, "Data (17 bytes)"},
      {MediaBlockKind::turbo, "Turbo data (17 bytes)"},
      {MediaBlockKind::pure_data, "Pure data (17 bytes)"},
      {MediaBlockKind::tone, "Tone"},
      {MediaBlockKind::pulses, "Pulses"},
      {MediaBlockKind::direct, "Direct recording (17 bytes)"},
      {MediaBlockKind::general, "Generalized data (17 bytes)"},
      {MediaBlockKind::pause, "Pause"},
      {MediaBlockKind::stop, "Stop the tape (48K)"},
      {MediaBlockKind::level, "Signal level"},
      {MediaBlockKind::other, "Unknown block"},
      {static_cast<MediaBlockKind>(200), "Unknown block"},
  };
  for (const auto& [kind, text] : kinds) EXPECT_EQ(tape_block_text(block(kind)), text);
}

TEST_F(TapeRecorder, ToneAndPauseOnlyTapeShowsRowsOnlyInTheDetailedList) {
  TapeRecorderModel model = loaded(tape_at(0));
  model.set_blocks({block(MediaBlockKind::tone), block(MediaBlockKind::pause), block(MediaBlockKind::pulses)});
  EXPECT_TRUE(model.rows.empty());
  EXPECT_FALSE(model.selected_row);
  EXPECT_EQ(model.empty_text(), "The tape has no blocks.");

  // The copy differs in one option alone, so set_status() must report a change and rebuild the
  // rows from the blocks it already holds.
  TapeStatus detailed = model.status;
  detailed.options[tape_option_detailed_list] = true;
  EXPECT_TRUE(model.set_status(detailed));
  EXPECT_EQ(model.rows, (std::vector<std::uint64_t>{0, 1, 2}));
  EXPECT_EQ(model.empty_text(), "");
  EXPECT_EQ(model.selected_row, 0u);
}

TEST_F(TapeRecorder, EmptyTextDependsOnRecorderAndTape) {
  TapeRecorderModel model;
  model.clear();
  EXPECT_EQ(model.empty_text(), "");
  TapeStatus status;
  status.has_recorder = true;
  model.set_status(status);
  EXPECT_EQ(model.empty_text(), "Press the folder button (Insert...) to put in a tape.");
}

// The Insert button shows only a folder: the text names that picture and gives the
// button's tooltip, in every language.
TEST_F(TapeRecorder, EmptyTextNamesTheInsertButtonAsItIsShown) {
  TapeStatus status;
  status.has_recorder = true;
  for (const UiLanguage language :
       {UiLanguage::es, UiLanguage::en, UiLanguage::de, UiLanguage::fr, UiLanguage::it, UiLanguage::pt}) {
    set_current_ui_language(language);
    TapeRecorderModel model;
    model.clear();
    model.set_status(status);
    const std::string label(tape_button_label(tape_button_insert));
    EXPECT_NE(model.empty_text().find("(" + label + ")"), std::string::npos) << model.empty_text();
  }
}

TEST_F(TapeRecorder, HiddenBlockKeepsTheMarkOnThePrecedingDataRow) {
  TapeRecorderModel model = loaded(tape_at(2));
  ASSERT_EQ(model.rows, (std::vector<std::uint64_t>{0, 1, 3}));
  // Block 2 is the pause, which has no row, so the mark sits on the last listed block before it:
  // row 1, shown as number 2.
  EXPECT_EQ(model.current_row(), 1u);
  EXPECT_EQ(model.row_texts(1)[0], "\u00BB 2");
  EXPECT_EQ(model.row_texts(1)[1], "Data (17 bytes)");
  EXPECT_EQ(model.row_texts(2)[0], "4");
  // Row 3 is past the last row and yields three empty strings.
  EXPECT_EQ(model.row_texts(3), (std::array<std::string, 3>{}));
}

TEST_F(TapeRecorder, IdenticalSnapshotKeepsTheUsersSelection) {
  TapeRecorderModel model = loaded(tape_at(1));
  model.selected_row = 2;
  EXPECT_FALSE(model.set_status(tape_at(1)));
  EXPECT_EQ(model.selected_row, 2u);
  // Another block inside the same row: still the user's pick.
  EXPECT_TRUE(model.set_status(tape_at(2)));
  EXPECT_EQ(model.selected_row, 2u);
  // The tape reaches another row: the selection follows it.
  model.selected_row = 0;
  // Block 3 is listed as row 2, so the current row moves from 1 to 2 and takes the selection
  // along.
  EXPECT_TRUE(model.set_status(tape_at(3)));
  EXPECT_EQ(model.selected_row, 2u);
}

TEST_F(TapeRecorder, PausePressedTwiceStopsAsPauseThenResumes) {
  TapeRecorderModel model = loaded(tape_at(1, true));
  const TapeRecorderRequests first = model.press(tape_button_pause);
  // Pausing is sent as a stop order with as_pause set, which tells it apart from the Stop button's
  // plain stop.
  EXPECT_EQ(first.order, PLENA_MEDIA_STOP);
  EXPECT_TRUE(first.as_pause);
  // The model learns of the pause from this snapshot, and that is what turns the same button's
  // next press into play.
  model.set_status(tape_at(1, false, true));
  ASSERT_TRUE(model.button_enabled(tape_button_pause));
  const TapeRecorderRequests second = model.press(tape_button_pause);
  EXPECT_EQ(second.order, PLENA_MEDIA_PLAY);
  EXPECT_FALSE(second.as_pause);
  EXPECT_EQ(model.press(tape_button_stop).order, PLENA_MEDIA_STOP);
  EXPECT_FALSE(model.press(tape_button_stop).as_pause);
}

TEST_F(TapeRecorder, NextBlockGoesToTheNextListedBlock) {
  TapeRecorderModel model = loaded(tape_at(1, true));
  ASSERT_TRUE(model.button_enabled(tape_button_next));
  const TapeRecorderRequests next = model.press(tape_button_next);
  // seek_block carries a block number, not a row: from block 1 the pause at 2 is skipped and block
  // 3 follows. The play order comes along because the tape was running.
  EXPECT_EQ(next.seek_block, 3u);
  EXPECT_EQ(next.order, PLENA_MEDIA_PLAY);

  model.set_status(tape_at(3));
  EXPECT_FALSE(model.button_enabled(tape_button_next));  // only a tone follows
  EXPECT_EQ(model.press(tape_button_next), TapeRecorderRequests{});

  TapeStatus detailed = tape_at(3);
  // The detailed list includes the tone, so block 4 can now be reached; with the tape stopped the
  // seek comes without a play order.
  detailed.options[tape_option_detailed_list] = true;
  model.set_status(detailed);
  EXPECT_EQ(model.press(tape_button_next).seek_block, 4u);
  EXPECT_FALSE(model.press(tape_button_next).order);
}

TEST_F(TapeRecorder, PlayWhilePlayingNeedsAnotherSelectedRow) {
  TapeRecorderModel model = loaded(tape_at(1, true));
  model.selected_row.reset();
  EXPECT_FALSE(model.button_enabled(tape_button_play));
  model.selected_row = 1;  // the current row
  EXPECT_FALSE(model.button_enabled(tape_button_play));
  // Row 2 is not the current one, so Play means a jump to its block, 3, even while the tape runs.
  model.selected_row = 2;
  ASSERT_TRUE(model.button_enabled(tape_button_play));
  const TapeRecorderRequests play = model.press(tape_button_play);
  EXPECT_EQ(play.seek_block, 3u);
  EXPECT_EQ(play.order, PLENA_MEDIA_PLAY);

  model.set_status(tape_at(1));
  model.selected_row = 1;
  const TapeRecorderRequests stopped_play = model.press(tape_button_play);
  // The selected row is the current one, so play starts from where the tape stands, with no seek.
  EXPECT_FALSE(stopped_play.seek_block);
  EXPECT_EQ(stopped_play.order, PLENA_MEDIA_PLAY);
}

TEST_F(TapeRecorder, ButtonsNeedARecorderAndATape) {
  TapeRecorderModel model;
  model.clear();
  // Index 8 is one past the last button and must read as disabled too.
  for (std::uint8_t b = 0; b < 9; ++b) EXPECT_FALSE(model.button_enabled(b)) << int(b);
  TapeStatus recorder_only;
  recorder_only.has_recorder = true;
  model.set_status(recorder_only);
  EXPECT_TRUE(model.button_enabled(tape_button_insert));
  EXPECT_TRUE(model.press(tape_button_insert).insert);
  EXPECT_FALSE(model.button_enabled(tape_button_eject));

  model = loaded(tape_at(0));
  EXPECT_FALSE(model.button_enabled(tape_button_record));
  EXPECT_FALSE(model.button_enabled(tape_button_pause));
  EXPECT_TRUE(model.press(tape_button_eject).eject);
  EXPECT_EQ(model.press(tape_button_rewind).order, PLENA_MEDIA_REWIND);
}

TEST_F(TapeRecorder, StatusLinesAndLabels) {
  TapeRecorderModel model;
  model.clear();
  EXPECT_EQ(model.status_text().title, "this machine has no tape recorder");
  TapeStatus status = tape_at(1, false, true);
  status.option_labels[1] = "Autoload";
  model.set_status(status);
  const TapeStatusText text = model.status_text();
  EXPECT_EQ(text.title, "manic.tzx");
  EXPECT_EQ(text.block_line, "Block 2 of 5");
  EXPECT_EQ(text.state, "paused");
  // The current block counts as reached: block index 1 of 5 gives 2 / 5 = 0.4.
  EXPECT_DOUBLE_EQ(text.progress, 0.4);
  EXPECT_TRUE(text.paused);
  // The status names option 1 itself; option 0 has no such label and falls back to the default.
  EXPECT_EQ(model.option_label(0), "Fast loading");
  EXPECT_EQ(model.option_label(1), "Autoload");
  // Index 5 is past the five options: the model's lookup throws, while tape_option_default_label()
  // returns an empty text.
  EXPECT_THROW((void)model.option_label(5), std::out_of_range);
  EXPECT_EQ(tape_button_label(5), "Next block");
  EXPECT_EQ(tape_button_label(8), "");
  EXPECT_EQ(tape_option_default_label(5), "");

  // Texts are made on each call in the current language, so the switch shows without a new status.
  set_current_ui_language(UiLanguage::es);
  EXPECT_EQ(model.status_text().state, "en pausa");
  EXPECT_EQ(model.status_text().block_line, "Bloque 2 de 5");
}

TEST(TapeRecorderRequests, MergeReplacesValuesAndOrsFlags) {
  TapeRecorderRequests older;
  older.seek_block = 4;
  older.order = PLENA_MEDIA_STOP;
  older.as_pause = true;
  older.insert = true;
  TapeRecorderRequests newer;
  newer.order = PLENA_MEDIA_PLAY;
  newer.option = TapeOptionChange{3, true};
  newer.closed = true;
  older.merge(newer);
  EXPECT_EQ(older.seek_block, 4u);
  EXPECT_EQ(older.order, PLENA_MEDIA_PLAY);
  // as_pause goes with the order it came with. Were it ORed like insert and closed, the newer play
  // would carry a pause mark.
  EXPECT_FALSE(older.as_pause);
  EXPECT_EQ(older.option, (TapeOptionChange{3, true}));
  EXPECT_TRUE(older.insert);
  EXPECT_TRUE(older.closed);
  EXPECT_FALSE(older.eject);
}

}  // namespace
}  // namespace plena::frontend
