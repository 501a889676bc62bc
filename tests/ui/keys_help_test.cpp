/*
 * Checks the key help, a list of key and action rows built from a UI model and a function that
 * names the keys. Bound hotkeys come first, then the focus key and the keyboard modes, with the
 * machine's legends at the end where it has them. Several cases pick rows by position, from the
 * front or from the back, so a new row shifts what they look at.
 */
#include "ui/keys_help.hpp"

#include <gtest/gtest.h>

#include "english_interface.hpp"
#include "fixed_key_names.hpp"
#include "sample_models.hpp"

namespace plena::frontend {
namespace {

class KeysHelpTest : public EnglishInterface {};

// Drops the actions, so that a test can compare the keys and their order alone.
std::vector<std::string> keys(const std::vector<KeysHelpRow>& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(row.key);
  return out;
}

// Takes the model without a machine and adds only a name and the offer of a pointer device, which
// goes with the mouse row expected last.
UiModel console_model() {
  auto model = no_machine_model();
  model.machine_name = "GX4000";
  model.pointer_device_offered = true;
  return model;
}

TEST_F(KeysHelpTest, ATypingMachineListsItsHotkeysFocusKeyAndLegends) {
  const auto rows = build_keys_help(spectrum_model(), fixed_key_name);
  // Rows 0 to 22 are the hotkeys, 23 is the focus key, 24 and 25 are the keyboard modes, 26 is the
  // keyboard joystick, and 27 and 28 are the machine's legends. The indexes below, and those of
  // the German key names, count on this order.
  EXPECT_EQ(keys(rows), (std::vector<std::string>{"F1",
                                                  "F2",
                                                  "F3",
                                                  "F4",
                                                  "F5",
                                                  "Shift+F5",
                                                  "F6",
                                                  "Alt+Shift+P",
                                                  "F7",
                                                  "F8",
                                                  "Shift+F8",
                                                  "F9",
                                                  "F11",
                                                  "F12",
                                                  "Alt+J",
                                                  "Alt+Enter",
                                                  "Shift+Insert",
                                                  "Insert",
                                                  "Keypad *",
                                                  "Keypad +",
                                                  "Keypad -",
                                                  "Ctrl+F8",
                                                  "Ctrl+F9",
                                                  "Scroll Lock",
                                                  "By character (for typing)",
                                                  "By position (for games)",
                                                  "Arrows + Alt",
                                                  "Ctrl",
                                                  "Backspace"}));
  EXPECT_EQ(rows[1], (KeysHelpRow{"F2", "Save state"}));
  EXPECT_EQ(rows[23].action, "Machine keyboard: every key goes to the machine (again: the shortcuts come back)");
  // Which keyboard mode is for typing and which for games, named as the Input menu names them.
  EXPECT_EQ(rows[24].action,
            "for typing text: each key gives its character, and the machine types them in order, even while busy "
            "(Input > Keyboard; Esc empties the queue)");
  EXPECT_EQ(rows[25].action,
            "for games: the machine sees the keys held down when it reads its keyboard (Input > Keyboard)");
  EXPECT_EQ(rows[26].action, "Keyboard joystick (change it in Input)");
  EXPECT_EQ(rows.back(), (KeysHelpRow{"Backspace", "CAPS SHIFT + 0 (ZX Spectrum 48K)"}));
}

TEST_F(KeysHelpTest, WithEveryHotkeyUnboundTheFocusKeyComesFirst) {
  auto model = spectrum_model();
  // An empty set of chords removes the 23 hotkey rows and clearing the legends removes two more,
  // so of the 29 rows in the full list four remain.
  model.preferences.shortcuts.chords = {};
  model.key_legends.clear();
  EXPECT_EQ(keys(build_keys_help(model, fixed_key_name)),
            (std::vector<std::string>{"Scroll Lock", "By character (for typing)", "By position (for games)",
                                      "Arrows + Alt"}));
}

TEST_F(KeysHelpTest, AMachineWithoutTypingSkipsPasteAndShowsTheFixedKeys) {
  const auto rows = build_keys_help(console_model(), fixed_key_name);
  // Looks for the action and not for a key, so a paste row would be noticed whatever chord it had.
  for (const auto& row : rows) EXPECT_NE(row.action, "Paste text");
  const auto all = keys(rows);
  // Only the last eight rows are compared, which keeps this case independent of the hotkeys before
  // them; the list must have at least eight rows for the iterators to be valid.
  const std::vector<std::string> tail(all.end() - 8, all.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"P", "M", "+ / -", "Ctrl+O", "Ctrl+R", "Ctrl++ / Ctrl+-", "Arrows + Alt",
                                            "Middle mouse button"}));
  EXPECT_EQ(rows.back().action, "Capture and release the mouse (with a mouse or paddles in a port)");
}

TEST_F(KeysHelpTest, TheFixedKeysInGerman) {
  set_current_ui_language(UiLanguage::de);
  const auto all = keys(build_keys_help(console_model(), fixed_key_name));
  // The same last eight rows without the final two, the joystick and the mouse button, which
  // leaves six.
  const std::vector<std::string> fixed(all.end() - 8, all.end() - 2);
  EXPECT_EQ(fixed, (std::vector<std::string>{"P", "M", "+ / -", "Strg+O", "Strg+R", "Strg++ / Strg+-"}));
  EXPECT_EQ(keys_help_row("P", UiText::pause), (KeysHelpRow{"P", "Pause"}));
}

// The keys the interface has a word for read in the interface's language: Insert, the
// keypad's keys, Scroll Lock.
TEST_F(KeysHelpTest, KeyNamesInGerman) {
  set_current_ui_language(UiLanguage::de);
  const auto all = keys(build_keys_help(spectrum_model(), fixed_key_name));
  // Rows 16 to 23 of the order checked in English above, from Shift+Insert to Scroll Lock. A row
  // added before them would move this range.
  const std::vector<std::string> named(all.begin() + 16, all.begin() + 24);
  EXPECT_EQ(named, (std::vector<std::string>{"Umschalt+Einfg", "Einfg", "Ziffernblock *", "Ziffernblock +",
                                             "Ziffernblock -", "Strg+F8", "Strg+F9", "Rollen"}));
}

}  // namespace
}  // namespace plena::frontend
