#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include <nlohmann/json.hpp>

namespace plena::config {

// The program actions a key chord can trigger; the value indexes the binding table and
// the name is the action's key in JSON.
enum class HotkeyAction : std::uint8_t {
  toggle_menu = 0,
  save_state = 1,
  open = 2,
  load_state = 3,
  reset = 4,
  power_cycle = 5,
  pause = 6,
  frame_advance = 7,
  rewind = 8,
  playlist_next = 9,
  playlist_previous = 10,
  screenshot = 11,
  joystick_1 = 12,
  joystick_2 = 13,
  swap_ports = 14,
  fullscreen = 15,
  paste_text = 16,
  turbo = 17,
  mute = 18,
  volume_up = 19,
  volume_down = 20,
  tape_play_stop = 21,
  copy_image = 22,
};

inline constexpr std::size_t hotkey_action_count = 23;

// The JSON name of an action ("toggle_menu" ...), empty past the table.
std::string_view hotkey_action_name(HotkeyAction action) noexcept;

// One binding: an SDL scancode (0 = unbound) and the modifiers it requires.
struct KeyChord {
  std::uint16_t scancode = 0;
  bool ctrl = false;
  bool alt = false;
  bool shift = false;

  bool operator==(const KeyChord&) const = default;
};

// The key that switches the machine keyboard mode on and off; never part of a chord.
enum class FocusKey : std::uint8_t { scroll_lock = 0, print_screen = 1, menu = 2, pause = 3, end = 4 };

inline constexpr std::size_t focus_key_count = 5;

// The focus key's scancode; a value outside the table behaves as Scroll Lock (71).
std::uint16_t focus_key_scancode(FocusKey key) noexcept;
// Its JSON name; a value outside the table is written "scroll_lock".
std::string_view focus_key_json_name(FocusKey key) noexcept;

// The hotkey table: one chord per action and the focus key. Every change keeps three
// rules: no bound chord uses the focus key or a modifier key (224..231), no bound
// scancode is 512 or more, and no two bound chords are equal.
struct InputBindings {
  std::array<KeyChord, hotkey_action_count> chords{};
  FocusKey focus_key = FocusKey::scroll_lock;

  static InputBindings defaults();

  // Binds `action` to `chord`, unbinding any other action with the same chord. A
  // scancode of 0 unbinds the action. Refused (false, nothing changed): an action past
  // the table, a modifier key, a scancode of 512 or more, the focus key.
  bool set(HotkeyAction action, KeyChord chord);
  // Also unbinds every chord on the new focus key's scancode, whatever its modifiers.
  void set_focus_key(FocusKey key);

  // The action a key press triggers: the bound chord on `scancode` whose modifiers are
  // exactly the ones held (no two chords are equal). With `joystick_only` only the two
  // joystick actions are looked at.
  std::optional<HotkeyAction> match(bool joystick_only, std::uint16_t scancode, bool ctrl, bool alt, bool shift) const;

  // Clears, in the machine's copy of the keyboard state, the focus key and the keys of
  // the chords being held with exactly their modifiers, so they do not also reach the emulated keyboard. Entries past
  // either array's end count as not held. Answers whether Shift is held.
  bool filter_keyboard(bool joystick_only, std::span<const bool> host, std::span<std::uint8_t> machine) const;

  bool operator==(const InputBindings&) const = default;
};

// Forgiving: a value that is not an object gives the defaults, a malformed member keeps
// its default.
InputBindings read_input_bindings(const nlohmann::json& value);
// {"focus_key": name, "keys": {action: {"key","ctrl","alt","shift"} or null}}, all 23.
nlohmann::json write_input_bindings(const InputBindings& bindings);

}  // namespace plena::config
