/*
 * Builds labels for the input windows and folds an accepted dialog's settings into a pending
 * record.
 */
#include "ui/input_window_texts.hpp"

#include <fmt/format.h>

#include "defs/ui_language.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {

std::string input_port_label(const config::InputEditor& editor, std::uint8_t map) {
  if (map >= config::host_input_device_count) return {};
  // Keyboard sets come first, then the gamepads counted from 1: with four sets, map 1 is 'B' and
  // map 4 gives 4 - 4 + 1, gamepad 1.
  const auto name = map < config::keyboard_set_count
                        ? format_text(ui_text(UiText::input_keyboard_set), static_cast<char>('A' + map))
                        : format_text(ui_text(UiText::input_gamepad), map - config::keyboard_set_count + 1);
  const auto port = editor.mappings[map].port;
  return port == 0 ? name : format_text(ui_text(UiText::input_with_port), name, port);
}

std::string input_text_row(UiText id) {
  std::string text = ui_text_plain(id);
  if (text.ends_with("...")) text.resize(text.size() - 3);
  return fmt::format("{}###text{}", text, ui_text_id(id));
}

// The first result is moved in whole, while a later one is copied field by field. A field added to
// InputEditorResult must be added here too, or a second accept would keep its old value.
void assign_input_settings(std::optional<config::InputEditorResult>& into, config::InputEditorResult from) {
  if (!into) {
    into = std::move(from);
    return;
  }
  into->mappings = from.mappings;
  into->pointer = from.pointer;
  into->bindings = from.bindings;
  for (std::size_t i = 0; i < config::pad_key_gamepad_count; ++i) {
    into->loaded_pad_keys.sets[i] = from.loaded_pad_keys.sets[i];
    into->pad_keys.sets[i] = from.pad_keys.sets[i];
  }
  into->save_scope = from.save_scope;
}

}  // namespace plena::frontend
