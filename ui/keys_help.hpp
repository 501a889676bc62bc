#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/key_names.hpp"
#include "data/ui_text.hpp"
#include "ui/ui_model.hpp"

namespace plena::frontend {

// One row of the keys help: what to press and what it does.
struct KeysHelpRow {
  std::string key;
  std::string action;

  bool operator==(const KeysHelpRow&) const = default;
};

KeysHelpRow keys_help_row(std::string_view key, UiText text);

// The bound hotkeys, the fixed keys, the keyboard joystick, the mouse capture and the
// machine's key legends, in display order.
std::vector<KeysHelpRow> build_keys_help(const UiModel& model,
                                         config::ScancodeNameFn names = config::sdl_scancode_name);

}  // namespace plena::frontend
