#pragma once
#include <cstdint>
#include <string>

#include "config/hotkey_bindings.hpp"
#include "config/key_names.hpp"

namespace plena::config {

// The display texts of the hotkey table, in the current interface language.

// A key's text: its own word for Enter, Space, the arrows and the six modifiers, else the
// library's name, else "Key {}" with the number.
std::string key_text(std::uint16_t scancode, ScancodeNameFn names = sdl_scancode_name);
// "Ctrl+", "Alt+", "Shift+" for the required modifiers, then the key text;
// "(unassigned)" for an unbound chord.
std::string chord_text(const KeyChord& chord, ScancodeNameFn names = sdl_scancode_name);
// Empty past the table.
std::string hotkey_action_label(HotkeyAction action);
std::string focus_key_label(FocusKey key);
// The label, with a note for the keys other machines use.
std::string focus_key_option_text(FocusKey key);

}  // namespace plena::config
