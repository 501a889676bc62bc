#pragma once
#include <string>

#include "config/input_source.hpp"
#include "config/key_names.hpp"
#include "config/pad_keys.hpp"
#include "defs/keyboard_layout.hpp"

namespace plena::config {

// The text of a host control in the current interface language: "(unassigned)", a key's
// text, a named gamepad button or stick direction, else "Button {}" / "Axis {} {}".
std::string binding_text(InputSource source, ScancodeNameFn names = sdl_scancode_name);

// The machine keys of a pad-key entry: each key's label in the layout (its id when the
// layout lacks it), joined with " + ".
std::string pad_key_keys_text(const PadKeyEntry& entry, const KeyboardLayout& layout);

}  // namespace plena::config
