/*
 * Words a joystick binding or a pad-key entry for display. Keys are passed on to key_text, gamepad
 * buttons and axes use the interface's own texts and fall back to a number, and pad keys show the
 * labels of the machine's keyboard layout.
 */
#include "config/input_text.hpp"

#include <array>

#include "config/hotkey_text.hpp"
#include "defs/ui_language.hpp"

namespace plena::config {

namespace {

// Buttons 0..14 read the button texts from the bottom button on, in order; the touchpad
// (20) has its own row.
constexpr std::uint16_t named_buttons = 15;
constexpr std::uint16_t touchpad_button = 20;
// Per axis: the text when pushed negative, then positive; the triggers read alike.
constexpr std::array<std::array<UiText, 2>, gamepad_axis_count> axis_texts = {{
    {UiText::input_left_stick_left, UiText::input_left_stick_right},
    {UiText::input_left_stick_up, UiText::input_left_stick_down},
    {UiText::input_right_stick_left, UiText::input_right_stick_right},
    {UiText::input_right_stick_up, UiText::input_right_stick_down},
    {UiText::input_left_trigger, UiText::input_left_trigger},
    {UiText::input_right_trigger, UiText::input_right_trigger},
}};

// An id the layout does not know is shown as it is stored, so the slot does not look empty.
std::string key_label(std::string_view id, const KeyboardLayout& layout) {
  if (const auto index = find_key_index(layout, id)) return std::string(layout.keys[*index].label);
  return std::string(id);
}

}  // namespace

// The name function matters for keys alone and is handed on unchanged, null included.
std::string binding_text(InputSource source, ScancodeNameFn names) {
  switch (source.kind) {
    case InputSourceKind::none: return std::string(current_ui_text(UiText::input_unassigned));
    case InputSourceKind::key: return key_text(source.index, names);
    case InputSourceKind::button:
      if (source.index < named_buttons)
        return std::string(current_ui_text(ui_text_after(UiText::input_button_a, source.index)));
      // Buttons 15..19 and those above 20 have no text of their own and are shown by number.
      if (source.index == touchpad_button) return std::string(current_ui_text(UiText::input_button_touchpad));
      return format_text(current_ui_text(UiText::input_button_number), source.index);
    case InputSourceKind::axis_negative:
    case InputSourceKind::axis_positive: {
      // Also serves as the index into the axis pair: false picks the negative text, true the
      // positive one. Axis 1 pushed negative reads as left stick up.
      const bool positive = source.kind == InputSourceKind::axis_positive;
      if (source.index < gamepad_axis_count) return std::string(current_ui_text(axis_texts[source.index][positive]));
      return format_text(current_ui_text(UiText::input_axis_number), source.index, positive ? "+" : "-");
    }
  }
  // Reached only by a kind outside the enum, which from_packed can produce from an arbitrary
  // number.
  return {};
}

// Empty slots are skipped, and the separator is added only once there is text before it, so an
// entry with just its second key set shows that key alone.
std::string pad_key_keys_text(const PadKeyEntry& entry, const KeyboardLayout& layout) {
  std::string text;
  for (const auto* id : {&entry.key1, &entry.key2}) {
    if (id->empty()) continue;
    if (!text.empty()) text += " + ";
    text += key_label(*id, layout);
  }
  return text;
}

}  // namespace plena::config
