#pragma once
// The key capture box's own decisions: the scan code of a key message as a USB usage (the
// SDL scancode the bindings store), its prompt, and what a key press or a gamepad poll does
// to the capture. Whether a control or chord is accepted is InputEditor's and
// InputBindings' rule.
#include <cstdint>
#include <span>

#include "config/input_editor.hpp"
#include "data/ui_text.hpp"

namespace plena::frontend::win32 {

inline constexpr std::uint16_t key_capture_width = 230;
inline constexpr std::uint16_t key_capture_height = 52;
inline constexpr std::uint32_t gamepad_poll_ms = 30;

// A PC set-1 scan code, with the extended flag of its key message, as an SDL scancode;
// 0 for a key without one.
std::uint16_t scancode_of_key_message(std::uint8_t scan_code, bool extended) noexcept;

// The prompt: a combination in program keys, a key for a keyboard set, a gamepad control
// for a gamepad.
UiText capture_prompt_text(const config::InputEditor& editor) noexcept;

struct HeldModifiers {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
};

// One key press while capturing: Esc cancels; in program keys the chord of the key and the
// held modifiers goes to the bindings (a refused chord keeps the box waiting); otherwise
// the key is offered to the row. True when the capture has ended.
bool capture_key_press(config::InputEditor& editor, std::uint8_t scan_code, bool extended, HeldModifiers held);

// One poll of the gamepads (no key is held in it): arms the capture once every control is
// at rest, then takes the first control pressed. True when the capture has ended.
bool capture_gamepad_poll(config::InputEditor& editor, std::span<const config::GamepadSample> samples);

// Whether the capture field passes a key press on: auto-repeats are dropped, and so is the
// Ctrl press Windows puts in front of AltGr (an extended Alt press at the same time next).
bool forwards_key_press(bool repeat, bool plain_ctrl, bool altgr_follows) noexcept;

}  // namespace plena::frontend::win32
