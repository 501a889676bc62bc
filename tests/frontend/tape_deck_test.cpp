// The window's memory of the tape drive: which tape it saw, its blocks and a user's pause.
#include <gtest/gtest.h>

#include "frontend/tape_deck.hpp"

namespace plena::frontend {
namespace {

// A loaded unit of kind 1, which the deck takes for a tape drive; the tests use kind 2 for one it
// passes over. The position stays at its default, and the length matters because the deck tells
// tapes apart by it as well as by name.
MediaUnitInfo tape(std::string name, bool active, std::uint64_t length = 4) {
  MediaUnitInfo unit;
  unit.kind = 1;
  unit.loaded = 1;
  unit.medium_name = std::move(name);
  unit.length = length;
  unit.active = active ? 1 : 0;
  return unit;
}

// The pointer is to the caller's temporary, which dies at the end of that statement, so the deck
// must copy whatever it remembers of the unit.
bool settle(TapeDeck& deck, const MediaUnitInfo& unit) { return deck.settle(&unit); }

// The pause ends only on the sequence moving, stopped, moving. A unit still active just after the
// order must not end it, or a late snapshot would undo the user's pause.
TEST(TapeDeck, APauseHoldsUntilTheTapeWasSeenStoppedAndMovesAgain) {
  TapeDeck deck;
  EXPECT_TRUE(settle(deck, tape("juego", true)));  // the first tape seen is a new tape
  deck.ordered(true);
  EXPECT_FALSE(settle(deck, tape("juego", true)));  // the stop has not reached the deck yet
  EXPECT_TRUE(deck.paused());
  settle(deck, tape("juego", false));
  EXPECT_TRUE(deck.paused());
  settle(deck, tape("juego", true));  // moving again: someone played it
  EXPECT_FALSE(deck.paused());
}

TEST(TapeDeck, AnotherTapeOrNoTapeForgetsThePauseAndTheBlocks) {
  TapeDeck deck;
  settle(deck, tape("juego", false));
  deck.take_blocks({MediaBlockInfo{}, MediaBlockInfo{}});
  deck.ordered(true);
  EXPECT_TRUE(settle(deck, tape("juego", false, 5)));  // same name, other length: another tape
  EXPECT_FALSE(deck.paused());
  EXPECT_TRUE(deck.blocks().empty());
  // Blocks and pause are set again so that the missing unit has something to forget. Only the
  // first null is a change; a second one reports nothing new.
  deck.take_blocks({MediaBlockInfo{}});
  deck.ordered(true);
  EXPECT_TRUE(deck.settle(nullptr));
  EXPECT_FALSE(deck.paused());
  EXPECT_TRUE(deck.blocks().empty());
  EXPECT_FALSE(deck.settle(nullptr));
}

TEST(TapeDeck, NextBlockSkipsBlocksWithoutDataUnlessDetailed) {
  TapeDeck deck;
  // Blocks 0 and 3 keep the default kind. From the default position the search starts at block 1:
  // the pause there is passed over for the data at 2, unless detailed. From position 3, the last
  // of four, nothing follows.
  std::vector<MediaBlockInfo> blocks(4);
  blocks[1].kind = MediaBlockKind::pause;
  blocks[2].kind = MediaBlockKind::data;
  deck.take_blocks(blocks);
  MediaUnitInfo unit = tape("juego", false);
  EXPECT_EQ(deck.next_block(unit, false), 2u);
  EXPECT_EQ(deck.next_block(unit, true), 1u);
  unit.position = 3;
  EXPECT_EQ(deck.next_block(unit, true), std::nullopt);
}

TEST(TapeDeck, ANewTapesBlocksAreAskedForOnlyWhenItIsLoadedAndTheMachineListsThem) {
  MediaUnitInfo disk;
  disk.kind = 2;
  MediaUnitInfo empty = tape("", false);
  empty.loaded = 0;
  const struct {
    bool supported;
    std::vector<MediaUnitInfo> units;
    // The index into the whole unit list, not among tapes: the disk is 0, so the tape is 1.
    std::optional<std::uint32_t> list_drive;
  } cases[] = {
      {true, {disk, tape("juego", false)}, 1u},
      {false, {disk, tape("juego", false)}, std::nullopt},
      {true, {disk, empty}, std::nullopt},
      {true, {disk}, std::nullopt},
  };
  // Each case needs a fresh deck, whose first look counts as a change even with no tape; the same
  // units again must not ask for the list twice.
  for (const auto& c : cases) {
    TapeDeck deck;
    deck.set_blocks_supported(c.supported);
    const TapeChange first = deck.follow(c.units);
    EXPECT_TRUE(first.changed) << c.units.size();
    EXPECT_EQ(first.list_drive, c.list_drive) << c.units.size();
    const TapeChange again = deck.follow(c.units);
    EXPECT_FALSE(again.changed);
    EXPECT_EQ(again.list_drive, std::nullopt);
  }
}

TEST(TapeDeck, StatusShowsTheFirstTapeDriveAndTheOrderedPause) {
  MediaUnitInfo disk;
  disk.kind = 2;
  TapeDeck deck;
  EXPECT_EQ(deck.status({disk}), TapeStatus{});
  MediaUnitInfo unit = tape("juego", false, 7);
  unit.position = 3;
  // Followed before the pause is ordered, since seeing a new tape would forget the pause.
  deck.follow({disk, unit});
  deck.ordered(true);
  // The second tape is playing, so a status taken from it would show in both the name and the
  // playing flag.
  const TapeStatus status = deck.status({disk, unit, tape("otra", true)});
  EXPECT_TRUE(status.has_recorder);
  EXPECT_TRUE(status.has_tape);
  EXPECT_EQ(status.name, "juego");
  EXPECT_FALSE(status.playing);
  EXPECT_EQ(status.current_block, 3u);
  EXPECT_EQ(status.block_count, 7u);
  EXPECT_TRUE(status.paused);
}

TEST(TapeDeck, PanelCheckBoxesAreMachineOptionsOrTheUsersPreferences) {
  config::UiPreferences preferences;
  preferences.volume = 0.25f;  // carried along with a changed preference
  preferences.tape_autoload = false;
  preferences.tape_detailed = false;
  const struct {
    std::uint8_t index;
    const char* machine_option;
    bool autoload;
    bool detailed;
  } cases[] = {
      {0, "fast_load", false, false}, {1, nullptr, true, false},       {2, "tape_auto_play", false, false},
      {3, nullptr, false, true},      {4, "tape_sound", false, false}, {5, nullptr, false, false},
  };
  for (const auto& c : cases) {
    TapeRecorderRequests taken;
    taken.option = TapeOptionChange{c.index, true};
    taken.seek_block = 2;
    const TapePanelAnswer answer = answer_tape_panel(taken, preferences);
    EXPECT_EQ(answer.requests.tape_seek_block, 2u);
    if (c.machine_option) {
      // The cast prints the index as a number; a std::uint8_t would be streamed as a character.
      EXPECT_EQ(answer.machine_option, std::pair(std::string(c.machine_option), true)) << int(c.index);
    } else {
      EXPECT_FALSE(answer.machine_option) << int(c.index);
    }
    // Only indices 1 and 3 change a preference. Index 5 matches neither kind of option, so it
    // yields no machine option and no preferences, yet the seek still goes through.
    ASSERT_EQ(answer.requests.preferences.has_value(), c.autoload || c.detailed) << int(c.index);
    if (!answer.requests.preferences) continue;
    EXPECT_EQ(answer.requests.preferences->tape_autoload, c.autoload);
    EXPECT_EQ(answer.requests.preferences->tape_detailed, c.detailed);
    EXPECT_EQ(answer.requests.preferences->volume, 0.25f);
  }
}

}  // namespace
}  // namespace plena::frontend
