#pragma once
#include <SDL3/SDL.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/host_keyboard_map.hpp"
#include "config/input_editor.hpp"
#include "config/pad_keys.hpp"
#include "config/ui_preferences.hpp"
#include "defs/input_section.hpp"
#include "defs/joystick_table.hpp"
#include "defs/keyboard_layout.hpp"
#include "frontend/host_input.hpp"
#include "frontend/input_router.hpp"
#include "frontend/picture_fit.hpp"
#include "frontend/typing_queue.hpp"
#include "frontend/window_services.hpp"
#include "session/core_records.hpp"
#include "session/emulation_session.hpp"
#include "ui/imgui/imgui_ui.hpp"
#include "ui/ui_model.hpp"
#include "util/log.hpp"

namespace plena::frontend {

// Hands the event to the drawn interface; true when the interface keeps it from the machine.
bool ui_takes_event(ImGuiUi* ui, const SDL_Event& event);
// The drawn interface owns the mouse while it is over one of its windows.
bool ui_wants_mouse(const ImGuiUi* ui);
bool ui_wants_keyboard(const ImGuiUi* ui);

// The host's input on its way to the running machine: which ports take the keyboard and
// the joysticks, the PC key map and its mode, the devices plugged into the ports, the pad
// keys, the captured mouse and the cursor hidden over a light gun's picture.
class MachineInput {
 public:
  // `show_status` shows the input's own messages (a gamepad plugged in, the mouse taken).
  MachineInput(const config::UiPreferences& preferences, Logger& logger, WindowServices& services);
  MachineInput(const MachineInput&) = delete;
  MachineInput& operator=(const MachineInput&) = delete;

  // A machine's start, in three steps: the old machine's ports go, the definition's input
  // section comes, then the ports the started machine reports (the PC key map with them),
  // in place of any taken before.
  void forget_machine(SDL_Window* window);
  void take_definition(const nlohmann::json& document);
  void take_ports(std::span<const InputDeviceInfo> devices);
  // The configuration layers' input settings; every port is written again with them.
  void take_settings(config::PadKeyMap pad_keys, bool swap_ports, bool by_character);
  // No machine settings apply: none of the layers' pad keys, no swap, keys by position.
  void forget_settings();

  // The mouse, the gamepads and the loss of focus; key events go to `key_down`/`key_up`.
  void handle_event(const SDL_Event& event, SDL_Window* window);
  // The machine's share of a key press that no hotkey took, and of a release. In the
  // character mode a key that types a character the machine has goes to the typing queue,
  // and so does an editing key (DELETE, the cursor keys), or a key that presses the keys of
  // either; any other key too while the queue is not empty, to be pressed on the machine's
  // keyboard in its turn; Esc empties a queue that is not empty and stops the machine's
  // typing.
  void key_down(const SDL_KeyboardEvent& key);
  // The host's repeat of a held key: an editing key, or a key for the machine's keyboard,
  // whose press went to the queue goes there again once nothing waits beyond what the
  // machine is typing, so that holding it never piles up presses that would go on after
  // its release.
  void key_repeated(const SDL_KeyboardEvent& key);
  void key_up(std::uint16_t scancode, std::uint64_t at_ns = 0);
  // The host time (SDL's, ns) before the window last took the host's events: the keyboard
  // state the next update reads holds every key down that long at least.
  void keys_seen_at(std::uint64_t at_ns) noexcept { router_.keys_seen_at(at_ns); }
  // One input pass into the session's ports, and the typing queue's text handed to the
  // session's typing once its job before has ended; `window_active` says whether the
  // window has the focus, for letting the captured mouse go.
  void update(ImGuiUi* ui, SDL_Window* window, bool window_active, const PictureLayout& picture,
              EmulationSession* session);
  // The keyboard goes between the machine and the shortcuts.
  void toggle_keyboard();
  // Joystick ports 1 and 2 trade places; false when there are not two of them.
  bool swap_ports();
  bool ports_swapped() const noexcept { return router_.ports_swapped(); }
  void set_keyboard_by_character(bool on);
  // The characters typed in the character mode that the machine has not yet typed.
  std::uint64_t typing_queued() const noexcept { return typing_queue_.size(); }
  void close_gamepads() { router_.close_gamepads(); }
  std::span<const config::GamepadSample> poll_gamepads() { return router_.poll_gamepads(); }

  void capture_mouse(bool on, SDL_Window* window);
  bool mouse_captured() const noexcept { return router_.mouse_captured(); }
  bool mouse_can_be_captured() const;
  // The port the host mouse drives.
  std::optional<std::uint32_t> mouse_port() const;
  // The device kind of each port, as the joystick table says (0 for none).
  std::vector<std::uint8_t> port_device_kinds() const;
  // The mouse port holds a light gun and the mouse is free to aim it.
  bool light_gun_aimed() const;
  // The cursor is hidden while the light gun's crosshair stands in for it.
  void hide_cursor(bool hidden);

  // Port devices: `port` counts from 0 here and from 1 in the "joystick<n>" options.
  bool has_device_port(std::uint32_t port) const;
  // The device after the port's current one (the one asked for while it waits).
  std::optional<std::string> next_device(std::uint32_t port) const;
  // A machine option sent to the session; for "joystick<n>" the device waits for the
  // session to confirm it.
  void request_device(std::string option, nlohmann::json value);
  // A device asked of the session, waiting for it to confirm the option.
  void device_requested(std::uint32_t port, std::string id);
  void device_option_set(std::string_view option);
  void forget_device_requests();
  std::optional<std::string> requested_device(std::uint32_t port) const;

  // What the input settings dialog starts from.
  config::InputSettings input_settings(bool game_profile) const;
  // The ports, the devices and the keyboard as the interface shows them.
  void describe(UiModel& model) const;

  bool has_keyboard_map() const noexcept { return host_keyboard_map_.has_value(); }
  const config::HostKeyboardMap* keyboard_map() const { return host_keyboard_map_ ? &*host_keyboard_map_ : nullptr; }
  bool keyboard_focus() const noexcept { return router_.keyboard_focus(); }
  bool keyboard_by_character() const noexcept { return keyboard_by_character_; }
  std::optional<std::uint32_t> keyboard_port() const noexcept { return keyboard_port_; }
  std::span<const std::uint32_t> joystick_ports() const noexcept { return joystick_ports_; }
  const KeyboardLayout* keyboard_layout() const noexcept { return keyboard_layout_; }

 private:
  void forget_ports();
  void build_keyboard_map();
  // The text a key press types on the machine, when the character mode queues it.
  std::optional<std::string> queued_text(const SDL_KeyboardEvent& key) const;
  // The control character a typed text names an editing key by, for the keys that have one.
  std::optional<std::string> queued_editing_key(const SDL_KeyboardEvent& key) const;
  void forget_typing_queue();
  // The character a key for the machine's keyboard presses the very keys of, for the
  // machine's typing to press it with its own handshake like any character: a tap of fixed
  // length may fall in a ROM's settling after the key before (the ZX81's debounce).
  std::optional<std::string> direct_key_text(const DirectKey& key) const;
  // A key the queue kept for the machine's keyboard, pressed there now.
  void press_direct_key(const DirectKey& key);
  // A key for the machine's keyboard pressed there, at the host's time `at_ns` (0: unknown).
  void press_for_machine(const DirectKey& key, std::uint64_t at_ns);
  // Whether the machine types a text now, as the session shows it; once it has ended, the
  // keys held back meanwhile are pressed.
  void release_held_back(bool text_running);

  const config::UiPreferences& preferences_;
  Logger& logger_;
  WindowServices& services_;
  InputRouter router_;
  std::optional<std::uint32_t> keyboard_port_;
  std::vector<std::uint32_t> joystick_ports_;
  const KeyboardLayout* keyboard_layout_ = nullptr;
  std::optional<config::HostKeyboardMap> host_keyboard_map_;
  bool keyboard_by_character_ = false;
  InputSection input_section_;
  const JoystickTable* joystick_table_ = nullptr;
  // The devices each port offers, "none" last.
  std::vector<std::vector<std::string>> port_device_ids_;
  std::vector<std::string> joystick_device_ids_;
  std::vector<std::optional<std::string>> joystick_device_overrides_;
  config::PadKeyMap pad_key_sets_;
  std::optional<std::vector<config::ResolvedPadKey>> resolved_pad_keys_;
  bool cursor_hidden_ = false;
  TypingQueue typing_queue_;
  // Host keys held whose press went to the typing queue (or emptied it): the machine
  // must not also get them from the keyboard state. `repeat` is what the host's repeat of
  // the key adds to the queue, for the keys that repeat.
  struct QueuedKey {
    std::uint16_t scancode = 0;
    std::optional<TypingQueue::Entry> repeat;
  };
  std::vector<QueuedKey> queued_keys_;
  std::array<bool, keyboard_state_limit> queued_keys_state_{};
  // Keys pressed by position while the machine typed a text (its -ab text, a pasted one), in
  // order, with the host's times of the press and of the release (0 while still down): the
  // machine gets each once the text has ended.
  struct HeldBackKey {
    DirectKey key;
    std::uint64_t pressed_ns = 0;
    std::uint64_t released_ns = 0;
  };
  std::vector<HeldBackKey> held_back_;
  bool machine_types_text_ = false;
};

}  // namespace plena::frontend
