#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "config/hotkey_bindings.hpp"
#include "config/joystick_mapping.hpp"
#include "config/pad_keys.hpp"
#include "config/pointer_input.hpp"
#include "defs/keyboard_layout.hpp"

namespace plena::config {

// The running machine's side of the input settings: its keyboard (null when it has
// none), its pad keys and whether a game profile is active.
struct InputSettings {
  const KeyboardLayout* layout = nullptr;
  PadKeyMap pad_keys;
  bool game_profile = false;
};

// What an accepted input dialog hands back.
struct InputEditorResult {
  JoystickMappings mappings = default_joystick_mappings();
  PointerSettings pointer;
  InputBindings bindings = InputBindings::defaults();
  PadKeyMap loaded_pad_keys;
  PadKeyMap pad_keys;
  std::uint32_t save_scope = 1;  // 1 the machine's system layer, 2 the game layer
};

// The editing model both input dialogs drive: working copies of the joystick mappings,
// pointer settings, hotkeys and pad keys, and the capture of a key, chord or gamepad
// control for the row being edited. Three pages: one host device's joystick rows (plus
// eight pad-key rows for a gamepad on a machine with a keyboard), the program keys, and
// the mouse.
class InputEditor {
 public:
  InputEditor(const JoystickMappings& mappings, const PointerSettings& pointer, std::size_t port_count,
              const InputSettings& settings, const InputBindings& bindings);

  // Polled every frame while capturing, with the host key state and the gamepad samples.
  // Escape cancels. Nothing held when the capture began is taken: everything must be
  // released first (modifiers alone count as released on the program keys page). True
  // when the capture ended this frame.
  bool capture_key(std::span<const bool> keys, std::span<const GamepadSample> samples);
  // Stores a captured control that suits the shown device in the capture row and ends the
  // capture; anything else leaves the capture running.
  bool accepts(InputSource source);

  // Rows 6..13 of a gamepad: a machine key of that pad-key entry by its index in the
  // layout, or none to empty the slot.
  void set_pad_key(std::size_t row, std::size_t slot, std::optional<std::size_t> key_index);
  void clear_row(std::size_t row);
  void reset_defaults();

  // Connected keyboard sets must use different ports.
  bool keyboard_ports_distinct() const;
  // The warning for the first pair of keyboard sets that share a port, or empty.
  std::string port_conflict_text() const;
  std::string row_label(std::size_t row) const;

  // Whether rows 6..13 (the shown gamepad's pad keys) exist.
  bool has_pad_key_rows() const noexcept;
  // 2 (this game) is only taken while a game profile is active.
  void set_save_scope(std::uint32_t scope) noexcept;

  // Ends any capture, closes the editor and hands the working copies back.
  void result(InputEditorResult& out);

  bool open = true;
  JoystickMappings mappings;
  PointerSettings pointer;
  InputBindings bindings;
  bool hotkeys_page = false;
  bool pointer_page = false;
  std::size_t port_count = 0;
  std::uint8_t device = 0;  // the HostInputDevice shown on the joystick page
  std::size_t row = 0;      // the row being captured
  bool armed = false;
  bool capturing = false;
  const KeyboardLayout* layout = nullptr;
  PadKeyMap loaded_pad_keys;
  PadKeyMap pad_keys;
  bool game_profile = false;
  std::uint32_t save_scope = 1;

 private:
  bool joystick_page() const noexcept { return !hotkeys_page && !pointer_page; }
  bool gamepad_shown() const noexcept { return device >= keyboard_set_count && device < host_input_device_count; }
  PadKeyEntry* pad_key_row(std::size_t row) noexcept;
};

// The mouse port choice: 0 is the automatic choice, others as `port_label`.
std::string mouse_port_label(const InputEditor& editor, std::uint8_t port);
// "Not connected", "Port {}", or "Port {} (this machine does not have it)" past the
// machine's ports.
std::string port_label(const InputEditor& editor, std::uint8_t port);
// "Left", "Right", "None"; empty past them.
std::string stick_label(std::uint8_t stick);

}  // namespace plena::config
