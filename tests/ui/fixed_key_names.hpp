#pragma once

#include <cstdint>
#include <string_view>

namespace plena::frontend {

// The key names of the default hotkeys as the input library spells them, so texts with
// shortcuts read the same in a build without it.
inline std::string_view fixed_key_name(std::uint16_t scancode) {
  static constexpr std::string_view function_keys[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                       "F7", "F8", "F9", "F10", "F11", "F12"};
  if (scancode >= 58 && scancode <= 69) return function_keys[scancode - 58];
  switch (scancode) {
    case 13: return "J";
    case 19: return "P";
    case 73: return "Insert";
    case 85: return "Keypad *";
    case 86: return "Keypad -";
    case 87: return "Keypad +";
    default: return {};
  }
}

}  // namespace plena::frontend
