// What the menus, the toolbar and the program keys take from the one table of window
// actions.
#include "ui/window_actions.hpp"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "english_interface.hpp"
#include "sample_models.hpp"
#include "ui/bars.hpp"
#include "ui/menu_model.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {
namespace {

using A = config::HotkeyAction;
using C = MenuCommand;

class WindowActionsTest : public EnglishInterface {};

// Program key n is bound to the letter n places after A, so every chord reads apart.
constexpr std::uint16_t letter_a = 4;

// Covers scancodes 4 to 29 as A to Z and gives an empty name outside them. The 23 program keys
// take A to W, so each gets a name.
std::string_view letter_name(std::uint16_t scancode) {
  constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  return scancode >= letter_a && scancode < letter_a + letters.size() ? letters.substr(scancode - letter_a, 1)
                                                                      : std::string_view();
}

std::string chord_of(A hotkey) { return std::string(letter_name(letter_a + static_cast<std::uint16_t>(hotkey))); }

// Every menu item there is: a machine with a tape and its list, a drive, ports and a typing
// keyboard, and every program key bound.
UiModel every_item_model() {
  // spectrum_model() brings the tape, ports and typing keyboard; the drive, list and key bindings
  // are added here.
  auto model = spectrum_model();
  model.drives = {DriveView{.label = "Drive A"}};
  model.list = ListView{.entries = {"uno", "dos"}, .current = 0, .drive = std::nullopt};
  for (std::size_t i = 0; i < config::hotkey_action_count; ++i) {
    const auto hotkey = static_cast<A>(i);
    // A refused binding is reported here, before a missing shortcut could confuse the menu checks.
    EXPECT_TRUE(model.preferences.shortcuts.set(hotkey, {static_cast<std::uint16_t>(letter_a + i)}));
  }
  return model;
}

// Walks the tree depth first and copies the action items, so nested submenus end up in one flat
// list.
void collect_actions(const std::vector<MenuItem>& items, std::vector<MenuItem>& out) {
  for (const auto& item : items) {
    if (item.type == MenuItemType::action) out.push_back(item);
    collect_actions(item.children, out);
  }
}

TEST_F(WindowActionsTest, MenuItemsShowTheirRowsLabelAndProgramKey) {
  std::vector<MenuItem> items;
  for (const auto& menu : build_menus(every_item_model(), letter_name)) collect_actions(menu.items, items);

  std::set<C> shown;
  for (const auto& item : items) {
    const auto& row = window_action(item.command);
    SCOPED_TRACE(item.label);
    // Rows without a text are skipped, since the table has no fixed label to compare.
    if (row.text) {
      EXPECT_EQ(item.label, ui_text(*row.text));
    }
    // Exit and the machine keyboard may show a shortcut even without a program key in the table,
    // so the check for an empty one leaves them out.
    if (row.hotkey) {
      EXPECT_EQ(item.shortcut, chord_of(*row.hotkey));
    } else if (item.command != C::exit && item.command != C::toggle_machine_keyboard) {
      EXPECT_EQ(item.shortcut, "");
    }
    shown.insert(item.command);
  }
  // A row with a label is a menu item somewhere.
  for (const auto& row : window_actions) {
    // The reverse check: a labelled row whose command never turned up fails. It relies on
    // every_item_model() bringing out all the labelled items.
    if (row.text) {
      EXPECT_TRUE(shown.contains(row.command)) << static_cast<int>(row.command);
    }
  }
}

TEST_F(WindowActionsTest, ToolbarButtonsShowTheirCommandsProgramKey) {
  const auto model = every_item_model();
  for (const auto& button : build_toolbar(model, letter_name)) {
    if (button.type != ToolbarItemType::button) continue;
    // The cast takes a button's kind as a menu command, so both enums must share their values for
    // the commands on the toolbar.
    const auto hotkey = window_action(static_cast<C>(button.kind)).hotkey;
    SCOPED_TRACE(button.tooltip);
    if (hotkey) {
      EXPECT_TRUE(button.tooltip.ends_with(" (" + chord_of(*hotkey) + ")"));
    } else {
      // Without a program key no bracket may appear, so a plain tooltip must not contain one of
      // its own.
      EXPECT_EQ(button.tooltip.find('('), std::string::npos);
    }
  }
}

TEST(WindowActions, EveryProgramKeyFindsItsCommandAndBack) {
  // Keys with no window command are listed with nullopt, so that the size check below catches a
  // newly added key.
  const std::vector<std::pair<A, std::optional<C>>> cases = {
      {A::toggle_menu, std::nullopt},
      {A::save_state, C::save_state},
      {A::open, C::open},
      {A::load_state, C::load_state},
      {A::reset, C::reset},
      {A::power_cycle, C::power_cycle},
      {A::pause, C::pause},
      {A::frame_advance, C::advance_frame},
      {A::rewind, C::step_back},
      {A::playlist_next, C::list_next},
      {A::playlist_previous, C::list_previous},
      {A::screenshot, C::screenshot},
      {A::joystick_1, std::nullopt},
      {A::joystick_2, std::nullopt},
      {A::swap_ports, C::swap_ports},
      {A::fullscreen, C::toggle_fullscreen},
      {A::paste_text, C::paste_text},
      {A::turbo, std::nullopt},
      {A::mute, C::toggle_mute},
      {A::volume_up, C::volume_up},
      {A::volume_down, C::volume_down},
      {A::tape_play_stop, std::nullopt},
      {A::copy_image, C::copy_image},
  };
  ASSERT_EQ(cases.size(), config::hotkey_action_count);
  for (const auto& [hotkey, command] : cases) {
    SCOPED_TRACE(static_cast<int>(hotkey));
    EXPECT_EQ(command_for_hotkey(hotkey), command);
    if (command) {
      // The way back is checked where a command exists; the row of save_state, for example, must
      // name the same key.
      EXPECT_EQ(window_action(*command).hotkey, hotkey);
    }
  }
}

}  // namespace
}  // namespace plena::frontend
