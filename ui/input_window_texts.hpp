#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "config/input_editor.hpp"
#include "data/ui_text.hpp"

namespace plena::frontend {

// "Keyboard set A".."D", "Gamepad 1".."4", with "  (port {})" when the map is connected;
// empty past the eight maps.
std::string input_port_label(const config::InputEditor& editor, std::uint8_t map);

// A button or check box label of the input windows: the text without its access-key marks
// and a final "...", then "###text" and the id, so the id stays across languages.
std::string input_text_row(UiText text);

// Stores an accepted dialog's settings into the pending record, over what it held.
void assign_input_settings(std::optional<config::InputEditorResult>& into, config::InputEditorResult from);

}  // namespace plena::frontend
