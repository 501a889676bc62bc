#pragma once
#include <SDL3/SDL.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "config/host_keyboard_map.hpp"
#include "frontend/host_input.hpp"
#include "session/input_block.hpp"

namespace plena::frontend {

// The host's input on its way to the machine: the open gamepads, the captured mouse and
// its motion, whether the keyboard belongs to the machine, and the keys tapped for it.
class InputRouter {
 public:
  // The name SDL gives a gamepad just plugged in; none when it cannot open.
  std::optional<std::string> add_gamepad(SDL_JoystickID id) { return gamepads_.add(id); }
  void remove_gamepad(SDL_JoystickID id) { gamepads_.remove(id); }
  // Before SDL quits.
  void close_gamepads() { gamepads_.close(); }
  std::size_t gamepad_count() const noexcept { return gamepads_.size(); }
  // The open gamepads read now; `poll` brings SDL's view up to date first, for a caller
  // whose loop pumps no SDL events.
  std::span<const config::GamepadSample> sample_gamepads();
  std::span<const config::GamepadSample> poll_gamepads();
  // The last samples read.
  std::span<const config::GamepadSample> gamepad_samples() const { return machine_.gamepad_samples; }

  bool mouse_captured() const noexcept { return mouse_captured_; }
  // The motion gathered so far goes either way.
  void set_mouse_captured(bool on) noexcept;
  // Relative motion, window units; kept only while captured.
  void add_mouse_motion(float dx, float dy) noexcept;
  // A pass with no machine to feed spends the motion all the same.
  void drop_mouse_motion() noexcept { mouse_motion_ = {}; }

  // The keyboard drives the machine's keyboard rather than the shortcuts.
  bool keyboard_focus() const noexcept { return keyboard_focus_; }
  void set_keyboard_focus(bool on) noexcept { keyboard_focus_ = on; }

  // Joystick ports 1 and 2 trade places.
  bool ports_swapped() const noexcept { return ports_swapped_; }
  void set_ports_swapped(bool on) noexcept { ports_swapped_ = on; }

  // A key press, with the modifier keys held for it, and a release meant for the machine
  // keyboard; a release is true when it waits for the next pass to hand the whole press over.
  void key_pressed(std::uint16_t scancode, std::uint8_t modifiers = 0, std::uint64_t at_ns = 0) {
    machine_.key_pressed(scancode, modifiers, at_ns);
  }
  bool key_released(std::uint16_t scancode, std::uint64_t at_ns = 0) { return machine_.key_released(scancode, at_ns); }
  // The host time (SDL's, ns) up to which the next pass's keyboard state has the host's events.
  void keys_seen_at(std::uint64_t at_ns) noexcept { machine_.keys_seen_at(at_ns); }

  // A tapped key other than a modifier still waits to be handed to the machine: a typing job
  // handed over now would take the keyboard from it. (The frames of a tap handed over are
  // the session's timed states.)
  bool key_taps_waiting() const noexcept {
    return std::ranges::any_of(machine_.taps, [](const KeyTap& tap) {
      return tap.scancode < first_modifier_scancode || tap.scancode >= first_modifier_scancode + 8;
    });
  }

  // How long the machine's ROM needs a tapped key held, and every key up after it.
  void set_key_timing(KeyTiming timing) noexcept { machine_.timing = timing; }

  // The next pass writes the keyboard, the joysticks, or every port again.
  void forget_keyboard() { machine_.forget_keyboard(); }
  void forget_joysticks() { machine_.forget_joysticks(); }
  void reset_ports(std::size_t port_count) { machine_.reset_ports(port_count); }

  // One input pass: `sources` gets the mouse, the keyboard focus and the swap from here (its motion is then spent), the
  // changed ports go into the block, the taps with the frames they last, and the taps
  // handed over whole are released on `keyboard_map`.
  void pass(InputPassSources sources, InputBlock& block, std::mutex& mutex, config::HostKeyboardMap* keyboard_map);

 private:
  Gamepads gamepads_;
  PortWriter machine_;
  bool mouse_captured_ = false;
  std::array<float, 2> mouse_motion_{};
  bool keyboard_focus_ = false;
  bool ports_swapped_ = false;
};

}  // namespace plena::frontend
