/*
 * Keeps the table that gives a hotkey action at most one key chord, matches key presses against
 * it, and converts it to and from JSON. A chord's place in the table is its action's number, which
 * also indexes the name and default tables. set and set_focus_key keep two rules: no chord belongs
 * to two actions, and no chord uses the focus key. match answers for one key press, while
 * filter_keyboard removes hotkeys from the state the machine sees; both want the modifiers to
 * agree exactly.
 */
#include "config/hotkey_bindings.hpp"

namespace plena::config {

namespace {

// These names are the keys of the saved JSON: after a rename, a binding stored under the old name
// is ignored and the default applies.
constexpr std::array<std::string_view, hotkey_action_count> action_names = {
    "toggle_menu",       "save_state",     "open",          "load_state", "reset",
    "power_cycle",       "pause",          "frame_advance", "rewind",     "playlist_next",
    "playlist_previous", "screenshot",     "joystick_1",    "joystick_2", "swap_ports",
    "fullscreen",        "paste_text",     "turbo",         "mute",       "volume_up",
    "volume_down",       "tape_play_stop", "copy_image"};

// The default table, in action order.
constexpr std::array<std::uint16_t, hotkey_action_count> default_scancodes = {
    58, 59, 60, 61, 62, 62, 63, 19, 64, 65, 65, 66, 68, 69, 13, 40, 73, 73, 85, 87, 86, 65, 66};
// The four default tables are read by column. Counting from 0, column 5, power_cycle, is 62,
// false, false, true, so Shift with 62, while reset in column 4 is 62 alone.
constexpr std::array<bool, hotkey_action_count> default_ctrl = {false, false, false, false, false, false, false, false,
                                                                false, false, false, false, false, false, false, false,
                                                                false, false, false, false, false, true,  true};
constexpr std::array<bool, hotkey_action_count> default_alt = {false, false, false, false, false, false, false, true,
                                                               false, false, false, false, false, false, true,  true,
                                                               false, false, false, false, false, false, false};
constexpr std::array<bool, hotkey_action_count> default_shift = {false, false, false, false, false, true,  false, true,
                                                                 false, false, true,  false, false, false, false, false,
                                                                 true,  false, false, false, false, false, false};

struct FocusKeyRow {
  std::uint16_t scancode;
  std::string_view name;
};
// Indexed by FocusKey; row 0 also answers for a value out of range.
constexpr std::array<FocusKeyRow, focus_key_count> focus_keys = {
    {{71, "scroll_lock"}, {70, "print_screen"}, {101, "menu"}, {72, "pause"}, {77, "end"}}};

constexpr std::uint16_t first_modifier = 224;
constexpr std::uint16_t last_modifier = 231;
constexpr std::uint16_t scancode_limit = 512;

constexpr std::size_t joystick_first = static_cast<std::size_t>(HotkeyAction::joystick_1);
constexpr std::size_t joystick_last = static_cast<std::size_t>(HotkeyAction::joystick_2);

// Relies on joystick_1 to joystick_2 being a range with no other action between them.
bool looked_at(bool joystick_only, std::size_t action) {
  return !joystick_only || (action >= joystick_first && action <= joystick_last);
}

bool held(std::span<const bool> host, std::uint16_t scancode) { return scancode < host.size() && host[scancode]; }

}  // namespace

std::string_view hotkey_action_name(HotkeyAction action) noexcept {
  const auto index = static_cast<std::size_t>(action);
  return index < action_names.size() ? action_names[index] : std::string_view{};
}

std::uint16_t focus_key_scancode(FocusKey key) noexcept {
  const auto index = static_cast<std::size_t>(key);
  return focus_keys[index < focus_keys.size() ? index : 0].scancode;
}

std::string_view focus_key_json_name(FocusKey key) noexcept {
  const auto index = static_cast<std::size_t>(key);
  return focus_keys[index < focus_keys.size() ? index : 0].name;
}

// Writes the chords directly, without the checks in set, so the default tables themselves must
// hold no chord twice.
InputBindings InputBindings::defaults() {
  InputBindings bindings;
  for (std::size_t i = 0; i < hotkey_action_count; ++i) {
    bindings.chords[i] = {default_scancodes[i], default_ctrl[i], default_alt[i], default_shift[i]};
  }
  return bindings;
}

// False leaves the table unchanged. Otherwise the chord moves to this action: with the defaults,
// giving pause 62 without modifiers unbinds reset, while power_cycle keeps Shift with 62.
bool InputBindings::set(HotkeyAction action, KeyChord chord) {
  const auto index = static_cast<std::size_t>(action);
  if (index >= hotkey_action_count) return false;
  if (chord.scancode == 0) {
    // Modifiers on no key mean nothing; an unbound chord is always the empty one, so a
    // table reads back equal to what was written.
    chords[index] = KeyChord{};
    return true;
  }
  // Scancodes 224..231 count only as flags of a chord, not as its key.
  if (chord.scancode >= first_modifier && chord.scancode <= last_modifier) return false;
  if (chord.scancode >= scancode_limit || chord.scancode == focus_key_scancode(focus_key)) return false;
  // `chord` is a copy, so clearing the action's own old entry here can't change what is stored
  // next.
  for (auto& other : chords) {
    if (other == chord) other = KeyChord{};
  }
  chords[index] = chord;
  return true;
}

// Unbinds chords on the new focus key whatever their modifiers; changing the focus key again
// doesn't bring them back.
void InputBindings::set_focus_key(FocusKey key) {
  focus_key = key;
  const auto scancode = focus_key_scancode(key);
  for (auto& chord : chords) {
    if (chord.scancode == scancode) chord = KeyChord{};
  }
}

std::optional<HotkeyAction> InputBindings::match(bool joystick_only, std::uint16_t scancode, bool ctrl, bool alt,
                                                 bool shift) const {
  for (std::size_t i = 0; i < hotkey_action_count; ++i) {
    if (!looked_at(joystick_only, i)) continue;
    const auto& chord = chords[i];
    // Without the zero test, scancode 0 with no modifiers would match the first unbound action.
    if (chord.scancode == 0 || chord.scancode != scancode) continue;
    // Only the chord's own modifiers: Alt+F4 is not F4, nor Shift+F12 F12.
    if (chord.ctrl != ctrl || chord.alt != alt || chord.shift != shift) continue;
    return static_cast<HotkeyAction>(i);
  }
  return std::nullopt;
}

// Clears the focus key and the keys of chords whose modifiers are held now. With the defaults, Alt
// hides key 40 from the machine because of fullscreen; without Alt it goes through. The modifier
// keys themselves are left in place. The result tells whether Shift is held.
bool InputBindings::filter_keyboard(bool joystick_only, std::span<const bool> host,
                                    std::span<std::uint8_t> machine) const {
  // The modifiers as a hotkey is matched with: Control with Alt (AltGr) is neither.
  const bool control_key = held(host, 224) || held(host, 228);
  const bool alt_key = held(host, 226) || held(host, 230);
  const bool ctrl = control_key && !alt_key;
  const bool alt = alt_key && !control_key;
  const bool shift = held(host, 225) || held(host, 229);
  const auto clear = [&](std::uint16_t scancode) {
    if (scancode < machine.size()) machine[scancode] = 0;
  };
  clear(focus_key_scancode(focus_key));
  for (std::size_t i = 0; i < hotkey_action_count; ++i) {
    if (!looked_at(joystick_only, i)) continue;
    const auto& chord = chords[i];
    if (chord.scancode == 0) continue;
    if (chord.ctrl != ctrl || chord.alt != alt || chord.shift != shift) continue;
    clear(chord.scancode);
  }
  return shift;
}

// Starts from the defaults and skips what is missing or malformed. The focus key is applied first,
// so that set can refuse chords on it; the entries then follow in action order, and a later action
// takes a chord an earlier one holds.
InputBindings read_input_bindings(const nlohmann::json& value) {
  auto bindings = InputBindings::defaults();
  if (!value.is_object()) return bindings;

  if (const auto focus = value.find("focus_key"); focus != value.end() && focus->is_string()) {
    const auto& name = focus->get_ref<const std::string&>();
    for (std::size_t i = 0; i < focus_keys.size(); ++i) {
      if (focus_keys[i].name == name) bindings.set_focus_key(static_cast<FocusKey>(i));
    }
  }

  const auto keys = value.find("keys");
  if (keys == value.end() || !keys->is_object()) return bindings;
  const auto flag = [](const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
  };
  for (std::size_t i = 0; i < hotkey_action_count; ++i) {
    const auto entry = keys->find(action_names[i]);
    if (entry == keys->end()) continue;
    const auto action = static_cast<HotkeyAction>(i);
    // Null unbinds the action, unlike a missing entry.
    if (entry->is_null()) {
      bindings.chords[i] = KeyChord{};
      continue;
    }
    if (!entry->is_object()) continue;
    const auto key = entry->find("key");
    // Only a whole number in range names a key: 73.0 or -3 keep the default.
    if (key == entry->end() || !key->is_number_integer()) continue;
    // Unsigned values are compared as unsigned, since one above the signed maximum would not
    // survive the signed read.
    const bool in_range = key->is_number_unsigned()
                              ? key->get<std::uint64_t>() < scancode_limit
                              : key->get<std::int64_t>() >= 0 && key->get<std::int64_t>() < scancode_limit;
    if (!in_range) continue;
    const KeyChord chord{static_cast<std::uint16_t>(key->get<std::int64_t>()), flag(*entry, "ctrl"),
                         flag(*entry, "alt"), flag(*entry, "shift")};
    // A refused chord, such as one on the focus key, leaves the action as it was; key 0 unbinds
    // it.
    bindings.set(action, chord);
  }
  return bindings;
}

// Lists every action, unbound ones as null, since a left-out entry would read back as its default.
nlohmann::json write_input_bindings(const InputBindings& bindings) {
  nlohmann::json keys = nlohmann::json::object();
  for (std::size_t i = 0; i < hotkey_action_count; ++i) {
    const auto& chord = bindings.chords[i];
    if (chord.scancode == 0) {
      keys[std::string(action_names[i])] = nullptr;
    } else {
      keys[std::string(action_names[i])] = {{"key", static_cast<std::uint64_t>(chord.scancode)},
                                            {"ctrl", chord.ctrl},
                                            {"alt", chord.alt},
                                            {"shift", chord.shift}};
    }
  }
  return {{"focus_key", std::string(focus_key_json_name(bindings.focus_key))}, {"keys", std::move(keys)}};
}

}  // namespace plena::config
