/*
 * Applies the user's edits to working copies of the input settings, which leave the editor only
 * through result. A capture is polled through capture_key: it first waits for a frame with nothing
 * held, which sets `armed`, then takes the next control and stores it for `row`, through
 * bindings.set on the program keys page and through accepts on the joystick page. The page flags
 * and `device` decide what a row number means, so the row methods check them first. Nothing here
 * clears `armed`, so whoever sets `capturing` must clear it too, or a key already held is taken at
 * once.
 */
#include "config/input_editor.hpp"

#include <array>

#include "config/hotkey_text.hpp"
#include "defs/ui_language.hpp"

namespace plena::config {

namespace {

constexpr std::uint16_t escape_scancode = 41;
// Rows 0..5 are the joystick controls and the pad-key rows follow directly as 6..13, so the row
// methods test for a control row first and try pad_key_row next.
constexpr std::size_t control_rows = 6;
constexpr std::size_t first_pad_key_row = 6;
constexpr std::size_t last_pad_key_row = 13;

// Indexed by the stick value: 0 left, 1 right, 2 none.
constexpr std::array<UiText, 3> stick_texts = {UiText::input_stick_left, UiText::input_stick_right,
                                               UiText::input_stick_none};

bool is_modifier(std::size_t scancode) { return scancode >= 224 && scancode <= 231; }

// The key array may be shorter than the scancode asked for; a key past its end counts as not held.
bool held(std::span<const bool> keys, std::size_t scancode) { return scancode < keys.size() && keys[scancode]; }

// Set 0 is named A, set 1 B. The cast back to char is needed because the sum is a size_t and would
// be printed as the number 65 instead of the letter.
std::string keyboard_set_name(std::size_t set) {
  return format_text(current_ui_text(UiText::input_keyboard_set), static_cast<char>('A' + set));
}

}  // namespace

// Everything is copied except the layout, which stays a pointer and must outlive the editor's use
// of it. Both pad-key maps start equal; edits go to `pad_keys` alone, so result can hand back the
// loaded state beside the edited one. The save scope starts at 2 when a game profile is active,
// else at 1.
InputEditor::InputEditor(const JoystickMappings& mappings_in, const PointerSettings& pointer_in,
                         std::size_t port_count_in, const InputSettings& settings, const InputBindings& bindings_in)
    : mappings(mappings_in),
      pointer(pointer_in),
      bindings(bindings_in),
      port_count(port_count_in),
      layout(settings.layout),
      loaded_pad_keys(settings.pad_keys),
      pad_keys(settings.pad_keys),
      game_profile(settings.game_profile),
      save_scope(settings.game_profile ? 2 : 1) {}

bool InputEditor::has_pad_key_rows() const noexcept { return layout != nullptr && gamepad_shown() && joystick_page(); }

// Devices number the keyboard sets first, so subtracting their count gives the gamepad's own
// index. has_pad_key_rows has already required a gamepad, which keeps the unsigned subtraction
// from wrapping. Row 6 is entry 0 and row 13 entry 7; any other row gives null.
PadKeyEntry* InputEditor::pad_key_row(std::size_t r) noexcept {
  if (!has_pad_key_rows() || r < first_pad_key_row || r > last_pad_key_row) return nullptr;
  return &pad_keys.sets[device - keyboard_set_count][r - first_pad_key_row];
}

bool InputEditor::capture_key(std::span<const bool> keys, std::span<const GamepadSample> samples) {
  if (!capturing) return false;
  // Tested before the page and before `armed`, so Escape cancels at any stage of a capture and can
  // never be captured itself.
  if (keys.size() > escape_scancode && keys[escape_scancode]) {
    capturing = false;
    return true;
  }
  if (pointer_page) return false;

  if (hotkeys_page) {
    // The lowest held scancode that is not a modifier. Skipping modifiers lets a chord be built
    // up: Ctrl (224) alone leaves this empty and arms the capture, then S (22) pressed with it is
    // taken as Ctrl+S.
    std::optional<std::uint16_t> pressed;
    for (std::size_t i = 0; i < keys.size() && i < scancode_count; ++i) {
      if (keys[i] && !is_modifier(i)) {
        pressed = static_cast<std::uint16_t>(i);
        break;
      }
    }
    if (!pressed) {
      armed = true;
      return false;
    }
    if (!armed || row >= hotkey_action_count) return false;
    // Left and right modifiers are merged, since a chord records only that one of them is
    // required.
    const KeyChord chord{*pressed, held(keys, 224) || held(keys, 228), held(keys, 226) || held(keys, 230),
                         held(keys, 225) || held(keys, 229)};
    if (!bindings.set(static_cast<HotkeyAction>(row), chord)) return false;  // refused: keep waiting
    capturing = false;
    return true;
  }

  // For a gamepad the samples are searched in order and the first control in use wins, whichever
  // sample it comes from; `device` does not narrow the search.
  InputSource found;
  if (gamepad_shown()) {
    for (const auto& sample : samples) {
      found = capture_input_source(sample);
      if (found.kind != InputSourceKind::none) break;
    }
  } else {
    for (std::size_t i = 0; i < keys.size() && i < scancode_count; ++i) {
      if (keys[i]) {
        found = {InputSourceKind::key, static_cast<std::uint16_t>(i)};
        break;
      }
    }
  }
  if (found.kind == InputSourceKind::none) {
    armed = true;
    return false;
  }
  // The order matters: accepts stores the control and ends the capture, so it must not run before
  // the capture is armed.
  return armed && accepts(found);
}

// A keyboard set takes only keys and a gamepad only buttons and axes, each with its index inside
// the table.
bool InputEditor::accepts(InputSource source) {
  if (!capturing || !joystick_page() || source.kind == InputSourceKind::none) return false;
  bool fits = false;
  switch (source.kind) {
    case InputSourceKind::key: fits = !gamepad_shown() && source.index < scancode_count; break;
    case InputSourceKind::button: fits = gamepad_shown() && source.index < gamepad_button_count; break;
    case InputSourceKind::axis_negative:
    case InputSourceKind::axis_positive: fits = gamepad_shown() && source.index < gamepad_axis_count; break;
    default: break;
  }
  // The device check is needed besides `fits`: a device past the table is not a gamepad either, so
  // a key would fit and then index past the mappings.
  if (!fits || device >= host_input_device_count) return false;
  if (row < control_rows) {
    mappings[device].control(row) = source;
  } else if (auto* entry = pad_key_row(row)) {
    entry->control = source;
  } else {
    return false;
  }
  capturing = false;
  return true;
}

// No index empties the slot, while an index past the layout leaves it as it was. The layout is not
// null once an entry was found, because pad_key_row gives none without a layout.
void InputEditor::set_pad_key(std::size_t r, std::size_t slot, std::optional<std::size_t> key_index) {
  auto* entry = pad_key_row(r);
  if (entry == nullptr || slot > 1) return;
  auto& id = slot == 0 ? entry->key1 : entry->key2;
  if (!key_index) {
    id.clear();
  } else if (*key_index < layout->keys.size()) {
    id = layout->keys[*key_index].name;
  }
}

// On the program keys page an empty chord has scancode 0, which set takes as unbinding.
void InputEditor::clear_row(std::size_t r) {
  if (pointer_page) return;
  if (hotkeys_page) {
    if (r < hotkey_action_count) bindings.set(static_cast<HotkeyAction>(r), {});
    return;
  }
  if (r < control_rows) {
    if (device < host_input_device_count) mappings[device].control(r) = {};
  } else if (auto* entry = pad_key_row(r)) {
    *entry = {};
  }
}

// Resets only what the current page shows; on the joystick page that is the one device, with its
// pad keys if it is a gamepad on a machine with a keyboard.
void InputEditor::reset_defaults() {
  if (pointer_page) {
    pointer = {};
    return;
  }
  capturing = false;
  if (hotkeys_page) {
    bindings = InputBindings::defaults();
    return;
  }
  if (device >= host_input_device_count) return;
  mappings[device] = default_joystick_mapping(static_cast<HostInputDevice>(device));
  if (layout != nullptr && gamepad_shown()) pad_keys.sets[device - keyboard_set_count] = {};
}

bool InputEditor::keyboard_ports_distinct() const { return port_conflict_text().empty(); }

// Port 0 means not connected, so two unconnected sets do not clash. Sets A and B both on port 1
// give the warning that names A and B, and the search stops at that first pair.
std::string InputEditor::port_conflict_text() const {
  for (std::size_t a = 0; a < keyboard_set_count; ++a) {
    for (std::size_t b = a + 1; b < keyboard_set_count; ++b) {
      if (mappings[a].port != 0 && mappings[a].port == mappings[b].port) {
        return format_text(current_ui_text(UiText::port_clash), keyboard_set_name(a), keyboard_set_name(b));
      }
    }
  }
  return {};
}

std::string InputEditor::row_label(std::size_t r) const {
  if (hotkeys_page && !pointer_page) {
    return r < hotkey_action_count ? hotkey_action_label(static_cast<HotkeyAction>(r)) : std::string();
  }
  // The control rows follow the texts Up, Down, Left, Right, Fire 1, Fire 2 in order.
  if (r < control_rows) return std::string(current_ui_text(ui_text_after(UiText::input_up, r)));
  if (has_pad_key_rows() && r >= first_pad_key_row && r <= last_pad_key_row) {
    // Shown counting from 1: row 6 is pad key 1, row 13 is pad key 8.
    return format_text(current_ui_text(UiText::input_pad_key), r - first_pad_key_row + 1);
  }
  return {};
}

// Any other value is ignored and the earlier scope stays.
void InputEditor::set_save_scope(std::uint32_t scope) noexcept {
  if (scope == 1 || (scope == 2 && game_profile)) save_scope = scope;
}

void InputEditor::result(InputEditorResult& out) {
  capturing = false;
  open = false;
  out.mappings = mappings;
  out.pointer = pointer;
  out.bindings = bindings;
  out.loaded_pad_keys = loaded_pad_keys;
  out.pad_keys = pad_keys;
  out.save_scope = save_scope;
}

std::string mouse_port_label(const InputEditor& editor, std::uint8_t port) {
  if (port == 0) return std::string(current_ui_text(UiText::input_mouse_automatic));
  return port_label(editor, port);
}

// With a port count of 2, port 2 gets the normal text and port 3 the one saying that the machine
// lacks it.
std::string port_label(const InputEditor& editor, std::uint8_t port) {
  if (port == 0) return std::string(current_ui_text(UiText::input_not_connected));
  return format_text(current_ui_text(port <= editor.port_count ? UiText::port_number : UiText::input_port_missing),
                     port);
}

std::string stick_label(std::uint8_t stick) {
  return stick < stick_texts.size() ? std::string(current_ui_text(stick_texts[stick])) : std::string();
}

}  // namespace plena::config
