/*
 * Builds the rows of the keys help from the user's bindings and the machine described by the
 * model. Rows are appended in display order, and whether the machine can type decides which fixed
 * keys are listed. The rows hold copies of the translated texts, so the list has to be built again
 * after a language change.
 */
#include "ui/keys_help.hpp"

#include "config/hotkey_text.hpp"
#include "defs/ui_language.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {

KeysHelpRow keys_help_row(std::string_view key, UiText text) { return {std::string(key), std::string(ui_text(text))}; }

std::vector<KeysHelpRow> build_keys_help(const UiModel& model, config::ScancodeNameFn names) {
  std::vector<KeysHelpRow> rows;
  const auto& bindings = model.preferences.shortcuts;
  for (std::size_t a = 0; a < config::hotkey_action_count; ++a) {
    // The action's value is also its index into the chords, so the two must keep the same order.
    const auto action = static_cast<config::HotkeyAction>(a);
    // A machine that cannot type has nothing to paste into.
    if (action == config::HotkeyAction::paste_text && !model.can_type) continue;
    // Scancode 0 means that no key is bound, so there is nothing to show.
    if (bindings.chords[a].scancode == 0) continue;
    rows.push_back({config::chord_text(bindings.chords[a], names), config::hotkey_action_label(action)});
  }

  if (model.can_type) {
    rows.push_back(keys_help_row(config::focus_key_label(bindings.focus_key), UiText::keys_machine_keyboard));
    rows.push_back(keys_help_row(ui_text(UiText::keyboard_by_character), UiText::keys_typing_mode));
    rows.push_back(keys_help_row(ui_text(UiText::keyboard_by_position), UiText::keys_games_mode));
  } else {
    // The keys a machine without a keyboard answers to.
    const std::string ctrl(ui_text(UiText::input_ctrl));
    rows.push_back(keys_help_row("P", UiText::pause));
    rows.push_back(keys_help_row("M", UiText::mute));
    rows.push_back(keys_help_row("+ / -", UiText::keys_volume));
    rows.push_back(keys_help_row(ctrl + "+O", UiText::keys_open_file));
    rows.push_back(keys_help_row(ctrl + "+R", UiText::reset));
    // Positional arguments let one value fill both places: "Ctrl" gives "Ctrl++ / Ctrl+-".
    rows.push_back(keys_help_row(format_text("{0}++ / {0}+-", ctrl), UiText::keys_zoom));
  }

  rows.push_back(
      {std::string(ui_text(UiText::keys_arrows_plus_alt)), std::string(ui_text(UiText::keys_keyboard_joystick))});
  if (model.pointer_device_offered)
    rows.push_back(
        {std::string(ui_text(UiText::keys_middle_mouse_button)), std::string(ui_text(UiText::keys_capture_mouse))});
  for (const auto& legend : model.key_legends) {
    // The machine's name follows its key, so a key "1" on a machine called "X" reads "1 (X)".
    rows.push_back({legend.pc_key, format_text("{} ({})", legend.machine_key, model.machine_name)});
  }
  return rows;
}

}  // namespace plena::frontend
