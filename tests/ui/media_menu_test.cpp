/*
 * Checks the Media menu built from a UI model. Tape, drives and cartridge slots each become a
 * submenu, a greyed placeholder stands in for a medium the model lacks, and the play list's
 * section goes under the one medium it belongs to. Most cases build the whole menu, while two call
 * build_list_menu() directly with a vector of their own. Many checks go by position, so an added
 * item shifts the indexes they use.
 */
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "english_interface.hpp"
#include "fixed_key_names.hpp"
#include "sample_models.hpp"
#include "ui/menu_model.hpp"

namespace plena::frontend {
namespace {

class MediaMenuTest : public EnglishInterface {};

Menu media_of(const UiModel& model) { return build_media_menu(model, fixed_key_name); }

std::vector<std::string> labels(const std::vector<MenuItem>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(item.label);
  return out;
}

// Takes the command for the next entry as the sign of a list section, and looks only at the
// submenu's direct children.
bool has_list_section(const MenuItem& submenu) {
  for (const auto& item : submenu.children) {
    if (item.command == MenuCommand::list_next) return true;
  }
  return false;
}

TEST_F(MediaMenuTest, WithoutMediaThreeGreyedPlaceholders) {
  const auto menu = media_of(no_machine_model());
  EXPECT_EQ(menu.title, "M&edia");
  ASSERT_EQ(labels(menu.items), (std::vector<std::string>{"Tape", "Disk", "Cartridge"}));
  for (const auto& item : menu.items) {
    EXPECT_EQ(item.type, MenuItemType::submenu);
    EXPECT_FALSE(item.enabled);
    EXPECT_TRUE(item.children.empty());
  }
}

TEST_F(MediaMenuTest, AnEmptyDeckEnablesOnlyWhatNeedsNoTape) {
  auto model = no_machine_model();
  model.tape = TapeView{.can_create = true};
  const auto tape = media_of(model).items[0];
  std::vector<std::string> enabled;
  for (const auto& item : tape.children) {
    // Counts plain actions only; items of other types are passed over even when enabled.
    if (item.type == MenuItemType::action && item.enabled) enabled.push_back(item.label);
  }
  EXPECT_EQ(enabled,
            (std::vector<std::string>{"Insert tape...", "New tape", "Tape recorder...", "Rewind on power off and on"}));
}

TEST_F(MediaMenuTest, PauseIsOfferedWhilePlayingAndCheckedWhilePaused) {
  struct Case {
    bool playing;
    bool paused;
    bool play_checked;
    bool pause_enabled;
    bool pause_checked;
  };
  // In the last case the deck is paused and not playing: Play loses its check mark, while Pause
  // stays enabled and checked so that it can be pressed again.
  for (const auto& c : {Case{false, false, false, false, false}, Case{true, false, true, true, false},
                        Case{false, true, false, true, true}}) {
    auto model = no_machine_model();
    model.tape = TapeView{.loaded = true, .playing = c.playing, .paused = c.paused};
    const auto items = media_of(model).items[0].children;
    // The commands are checked along with the states, to make sure that positions 5 and 7 are
    // still Play and Pause.
    EXPECT_EQ(items[5].command, MenuCommand::tape_play);
    EXPECT_EQ(items[5].checked, c.play_checked);
    EXPECT_EQ(items[7].command, MenuCommand::tape_pause);
    EXPECT_EQ(items[7].enabled, c.pause_enabled);
    EXPECT_EQ(items[7].checked, c.pause_checked);
  }
}

TEST_F(MediaMenuTest, TheListShowsOnlyUnderItsMedium) {
  auto model = cpc_model();
  auto menu = media_of(model);
  ASSERT_EQ(labels(menu.items), (std::vector<std::string>{"Tape", "Drive A", "Drive B", "Cartridge"}));
  EXPECT_FALSE(has_list_section(menu.items[0]));
  EXPECT_FALSE(has_list_section(menu.items[1]));
  EXPECT_TRUE(has_list_section(menu.items[2]));

  // A list without a drive belongs to the tape, so its section moves from drive B to the tape
  // submenu. The menu has to be built again to show this.
  model.list->drive.reset();
  menu = media_of(model);
  EXPECT_TRUE(has_list_section(menu.items[0]));
  EXPECT_FALSE(has_list_section(menu.items[2]));
}

TEST_F(MediaMenuTest, ListEntriesStopAt255) {
  auto model = no_machine_model();
  model.tape = TapeView{};
  model.list = ListView{};
  for (int i = 0; i < 300; ++i) model.list->entries.push_back(fmt::format("e{}", i));

  // Entry 254 is the last of the 255 shown and gets the check mark. Entry 260 exists among the 300
  // but lies beyond the limit, so no item is checked.
  for (const auto& [current, checked] : {std::pair{254u, true}, std::pair{260u, false}}) {
    model.list->current = current;
    std::vector<MenuItem> items;
    build_list_menu(model, 0, false, items, fixed_key_name);
    // Four items come before the entries, so entry 0 is at position 4 and entry 254 at 258. Labels
    // count from 1, the index from 0.
    ASSERT_EQ(items.size(), 4u + 255u);
    EXPECT_EQ(items[4].label, "1. e0");
    EXPECT_EQ(items.back().label, "255. e254");
    EXPECT_EQ(items.back().index, 254u);
    std::size_t checked_count = 0;
    for (const auto& item : items) checked_count += item.checked ? 1 : 0;
    EXPECT_EQ(checked_count, checked ? 1u : 0u) << current;
    EXPECT_EQ(items.back().checked, checked);
  }
}

TEST_F(MediaMenuTest, ListStepsShowTheirChordOnlyWhenBound) {
  auto model = cpc_model();
  // An empty chord unbinds this one action; the step back keeps its own, as the last check shows.
  model.preferences.shortcuts.set(config::HotkeyAction::playlist_next, config::KeyChord{});
  std::vector<MenuItem> items;
  // The number is the drive's index, and the flag tells a drive from the tape.
  build_list_menu(model, 1, true, items, fixed_key_name);
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(items[1].command, MenuCommand::list_next);
  EXPECT_EQ(items[1].shortcut, "");
  EXPECT_EQ(items[2].command, MenuCommand::list_previous);
  EXPECT_EQ(items[2].shortcut, "Shift+F8");

  // Not this drive's list, and no list at all: nothing.
  items.clear();
  build_list_menu(model, 0, true, items, fixed_key_name);
  build_list_menu(no_machine_model(), 0, false, items, fixed_key_name);
  EXPECT_TRUE(items.empty());
}

TEST_F(MediaMenuTest, DrivesAndCartridgeSlotsAreCapped) {
  auto model = no_machine_model();
  // The cast to char makes the result print as a letter, A to J, and not as a number.
  for (int d = 0; d < 10; ++d) model.drives.push_back(DriveView{.label = fmt::format("Drive {}", char('A' + d))});
  model.cartridge_slots.resize(5);
  model.cartridge_slots[1].loaded = true;
  const auto menu = media_of(model);
  // One tape, eight of the ten drives and four of the five slots: drives are at 1 to 8 and slots
  // at 9 to 12.
  ASSERT_EQ(menu.items.size(), 1u + 8u + 4u);
  EXPECT_EQ(menu.items[8].label, "Drive H");
  EXPECT_EQ(menu.items[8].children[0].index, 7u);
  EXPECT_EQ(menu.items[9].label, "Cartridge 1");
  EXPECT_EQ(menu.items[12].label, "Cartridge 4");
  EXPECT_FALSE(menu.items[9].children[1].enabled);
  // Slot 1, the only one loaded, is at position 10 and is labelled Cartridge 2; its index still
  // counts from 0.
  EXPECT_TRUE(menu.items[10].children[1].enabled);
  EXPECT_EQ(menu.items[10].children[1].index, 1u);
}

TEST_F(MediaMenuTest, OneSlotIsJustCartridge) {
  const auto menu = media_of(spectrum_model());
  EXPECT_EQ(labels(menu.items), (std::vector<std::string>{"Tape", "Disk", "Cartridge"}));
  // A real slot is enabled, while Disk is here only as a placeholder.
  EXPECT_TRUE(menu.items[2].enabled);
  EXPECT_FALSE(menu.items[1].enabled);
}

}  // namespace
}  // namespace plena::frontend
