#pragma once
#include <SDL3/SDL.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/host_keyboard_map.hpp"
#include "config/hotkey_bindings.hpp"
#include "config/joystick_mapping.hpp"
#include "config/pad_keys.hpp"
#include "config/pointer_input.hpp"
#include "config/sdl_gamepad.hpp"
#include "frontend/picture_fit.hpp"
#include "session/input_block.hpp"

namespace plena::frontend {

inline constexpr std::uint16_t scancode_keypad_enter = 88;
inline constexpr std::uint16_t scancode_return = 40;
inline constexpr std::uint16_t scancode_left_alt = 226;
inline constexpr std::uint16_t scancode_right_alt = 230;
inline constexpr std::size_t keyboard_state_limit = 512;

// The device kinds of a joystick table entry; the mouse can be captured for 1 and 2.
inline constexpr std::uint8_t device_kind_joystick = 0;
inline constexpr std::uint8_t device_kind_mouse = 1;
inline constexpr std::uint8_t device_kind_paddles = 2;
inline bool mouse_capturable(std::uint8_t kind) { return kind == device_kind_mouse || kind == device_kind_paddles; }

// The mappings' port (1..4) that core joystick port `index` of `count` reads: ports 1 and
// 2 trade places when swapped and there are two of them.
std::uint8_t logical_port(std::size_t index, std::size_t count, bool swap) noexcept;

// The modifiers a hotkey chord is matched with: Control and Alt held together (as AltGr
// gives) count as neither.
struct HotkeyModifiers {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
};
HotkeyModifiers hotkey_modifiers(SDL_Keymod mod) noexcept;

// The action a key press triggers; keypad Enter with Alt falls back to Alt + Return.
std::optional<config::HotkeyAction> match_hotkey(const config::InputBindings& bindings, std::uint16_t scancode,
                                                 SDL_Keymod mod, bool joystick_only);

// The character a key typed for the machine keyboard in character mode, trying the AltGr
// layer first when AltGr is held; 0 when nothing printable.
char32_t typed_character(SDL_Scancode scancode, SDL_Keymod mod);
// A Control key is held and AltGr is not: the press is a control combination.
bool control_combination(SDL_Keymod mod) noexcept;

// The eight modifier keys held, bit n standing for scancode 224 + n (left Control, Shift,
// Alt, GUI, then the right ones).
std::uint8_t held_modifier_keys(SDL_Keymod mod) noexcept;
inline constexpr std::uint16_t first_modifier_scancode = 224;

// The keys that act without a bound hotkey on a machine without a PC key map.
enum class FixedKey : std::uint8_t { none, scale_up, scale_down, volume_up, volume_down, mute, open, pause, reset };
FixedKey fixed_key(SDL_Keycode key, bool ctrl) noexcept;

// The id `step` places after `current` in `ids`, wrapping; the first id when `current` is
// not there; none for an empty list.
std::optional<std::string> step_in_list(std::span<const std::string> ids, std::string_view current, std::int32_t step);
// The entry of a list of `count` (above 0) entries `step` places from `index`, wrapping.
std::uint64_t playlist_target(std::uint64_t index, std::uint64_t count, std::int32_t step) noexcept;

// The open gamepads in opening order: gamepad n of the mappings is entry n - 1, so a
// removed one moves the later ones down.
class Gamepads {
 public:
  Gamepads() = default;
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // The name SDL gives the opened gamepad ("?" without one); none when it cannot open.
  std::optional<std::string> add(SDL_JoystickID id);
  void remove(SDL_JoystickID id);
  // Closes them all; the owner calls it before SDL quits.
  void close();
  // One sample per open gamepad, the vector keeping its storage between calls.
  void sample(std::vector<config::GamepadSample>& samples) const;
  // Brings SDL's view of the gamepads up to date first: for a caller whose loop pumps no
  // SDL events, such as a native modal dialog.
  void poll(std::vector<config::GamepadSample>& samples) const;
  std::size_t size() const noexcept { return handles_.size(); }

 private:
  std::vector<SDL_Gamepad*> handles_;
};

// Where the host mouse is for one pass.
struct MouseView {
  bool captured = false;
  float motion_x = 0;  // relative motion while captured, window units
  float motion_y = 0;
  std::optional<std::pair<float, float>> position;  // window units; none when not over the picture's window
  std::uint32_t buttons = 0;                        // SDL_MouseButtonFlags
};

// What one input pass reads.
struct InputPassSources {
  std::optional<std::uint32_t> keyboard_port;
  std::span<const std::uint32_t> joystick_ports;
  std::span<const std::uint8_t> port_kinds;  // device kind per port, as the joystick table says
  std::optional<std::uint32_t> mouse_port;
  bool swap_ports = false;
  bool capturing = false;  // the input editor is picking a key
  bool keyboard_focus = false;
  // None when the drawn interface wants the keyboard or SDL gives no state.
  std::span<const bool> keyboard;
  const config::HostKeyboardMap* keyboard_map = nullptr;
  const std::vector<config::ResolvedPadKey>* resolved_pad_keys = nullptr;
  const config::PadKeyMap* pad_keys = nullptr;
  const config::JoystickMappings* mappings = nullptr;
  const config::InputBindings* bindings = nullptr;
  const config::PointerSettings* pointer = nullptr;
  PictureLayout picture;
  MouseView mouse;
};

// A key press for the machine keyboard seen since the last pass.
struct KeyTap {
  std::uint16_t scancode = 0;
  bool released = false;  // the host key is up again before the machine had it
  // The modifier keys held at the press (as `held_modifier_keys` gives them): the machine
  // gets them with the key, however soon the host lets them go.
  std::uint8_t modifiers = 0;
  // When the host pressed it and let it go (SDL's event times, ns; 0 unknown): a busy host
  // may hand the press and the release over in one pass, and the machine still gets the
  // key for as many of its frames as it was down.
  std::uint64_t pressed_ns = 0;
  std::uint64_t released_ns = 0;
};

// How long the machine's keyboard holds a tapped key, and how long every tapped key stays up
// before the next, in frames: as long as the machine's ROM needs to read one press as one.
// The same key pressed again waits `repeat_gap_frames` up, which a ROM that takes a new key
// at once may still need to see the key go.
struct KeyTiming {
  std::uint32_t hold_frames = 3;
  std::uint32_t gap_frames = 1;
  std::uint32_t repeat_gap_frames = 1;
};
// A held tap lasts no longer than this, below the shortest delay after which a machine's
// ROM repeats a held key: a host that stalled must not make a key repeat.
inline constexpr std::uint32_t longest_tap_frames = 25;
// The timing for the ROM that reads the keyboard of layout `keyboard_layout`.
KeyTiming key_timing(std::string_view keyboard_layout) noexcept;

// The machine's input from the host, written into the session's input block only where it
// changed since the last pass, and only for core ports 0..3.
class PortWriter {
 public:
  static constexpr std::size_t tap_limit = 64;

  // Forgets every written value and sizes the per-port state for `port_count` ports.
  void reset_ports(std::size_t port_count);
  // A key press meant for the machine keyboard. The machine keeps it for at least the
  // frames its ROM needs to read one press even when the host key comes up sooner, and
  // quick presses reach it one after another, in the order they were made, each with the
  // modifiers held for it. `at_ns` is the host's time of the event (0: unknown).
  void key_pressed(std::uint16_t scancode, std::uint8_t modifiers = 0, std::uint64_t at_ns = 0);
  // A key release; true when its press waits for the next pass, which then hands the
  // machine the whole press (and lists it in `finished_taps`).
  bool key_released(std::uint16_t scancode, std::uint64_t at_ns = 0);
  // The host time (SDL's, ns) of the keyboard state the next pass reads: the person held
  // every key down in it until then.
  void keys_seen_at(std::uint64_t at_ns) noexcept { seen_ns_ = at_ns; }
  void forget_taps();
  // Every port is written again at the next pass.
  void forget_written();
  void forget_keyboard() { last_keyboard_keys.reset(); }
  void forget_joysticks();

  void pass(const InputPassSources& sources, InputBlock& block, std::mutex& mutex);

  std::vector<config::GamepadSample> gamepad_samples;
  std::vector<config::GamepadSample> joystick_samples;
  std::optional<config::MachineKeySet> last_keyboard_keys;
  std::vector<std::uint64_t> last_joystick_bits;
  std::vector<config::PointerAccumulator> pointer_port_states;
  std::vector<std::optional<std::uint8_t>> port_kinds;
  std::vector<plena_input_state> last_port_states;
  // The presses since the last pass, oldest first. A pass hands each to the session as
  // timed keyboard states (the press for its frames, then the gap with every tapped key
  // up), which the emulation thread counts off frame by frame: however late the next pass
  // comes, or however many frames the machine runs meanwhile, a tap lasts its frames.
  std::vector<KeyTap> taps;
  KeyTiming timing;
  // Released taps handed to the machine whole: their release may go ahead.
  std::vector<std::uint16_t> finished_taps;

 private:
  // The machine's keys for the host keys `state`: the joysticks' and the shortcuts' keys
  // taken out, the pad keys added.
  config::MachineKeySet machine_keys(const InputPassSources& sources,
                                     const std::array<bool, keyboard_state_limit>& state) const;
  void hand_over_taps(std::uint32_t port, const InputPassSources& sources, InputBlock& block, std::mutex& mutex);
  // Queues `state` for `frames` frames after what the port shows, first keeping every key
  // let go up for as long as the machine's ROM needs before a key goes down; notes from
  // which frame each key is up. The caller holds the input mutex.
  void queue_state(std::uint32_t port, const plena_input_state& state, std::uint32_t frames, bool starts_hold,
                   InputBlock& block);
  // Notes the keys `from` has and `to` lacks as up from frame `at`.
  void note_let_go(const plena_input_state& from, const plena_input_state& to, std::uint64_t at);
  // Follows the key the person holds: the machine may go on holding it while the host still
  // does, up to the time this pass's keyboard state was read.
  void follow_hold(std::span<const bool> keyboard, InputBlock& block, std::mutex& mutex);
  void keyboard_pass(const InputPassSources& sources, InputBlock& block, std::mutex& mutex);
  void pointer_port(std::size_t i, std::uint8_t kind, std::uint8_t logical, std::span<const bool> keys,
                    const InputPassSources& sources, InputBlock& block, std::mutex& mutex);
  std::array<bool, keyboard_state_limit> joystick_keyboard_{};
  // Per machine key, one past the machine's frame from which it is up, and the last such of
  // any key; 0 while none was let go.
  std::array<std::uint64_t, sizeof(plena_input_state::keys) * 8> up_from_{};
  std::uint64_t last_up_from_ = 0;
  std::uint64_t seen_ns_ = 0;
  // The host key whose press started the block's hold, while it lasts.
  std::optional<std::uint16_t> held_scancode_;
};

}  // namespace plena::frontend
