#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "config/input_source.hpp"

namespace plena::config {

// The host devices that can drive joystick ports: four sets of keyboard keys, then the
// open gamepads in order.
enum class HostInputDevice : std::uint8_t {
  keyboard_a = 0,
  keyboard_b = 1,
  keyboard_c = 2,
  keyboard_d = 3,
  gamepad_1 = 4,
  gamepad_2 = 5,
  gamepad_3 = 6,
  gamepad_4 = 7,
};

inline constexpr std::size_t host_input_device_count = 8;
inline constexpr std::size_t keyboard_set_count = 4;
inline constexpr std::size_t gamepad_count = 4;

// "keyboard-a" ... "gamepad-4"; empty past the table.
std::string_view host_input_device_name(HostInputDevice device) noexcept;
inline bool is_gamepad(HostInputDevice device) noexcept {
  return static_cast<std::uint8_t>(device) >= keyboard_set_count;
}

// Joystick bits of one port.
inline constexpr std::uint64_t joystick_up = 1;
inline constexpr std::uint64_t joystick_down = 2;
inline constexpr std::uint64_t joystick_left = 4;
inline constexpr std::uint64_t joystick_right = 8;
inline constexpr std::uint64_t joystick_fire1 = 16;
inline constexpr std::uint64_t joystick_fire2 = 32;

struct JoystickMapping;
using JoystickMappings = std::array<JoystickMapping, host_input_device_count>;

// How one host device drives a joystick port.
struct JoystickMapping {
  std::uint8_t port = 0;  // 0 not connected, 1..4
  InputSource up, down, left, right, fire1, fire2;
  bool stick = false;  // gamepads: the left stick steers too

  // The six controls in bit order: up, down, left, right, fire 1, fire 2.
  std::array<InputSource, 6> controls() const noexcept { return {up, down, left, right, fire1, fire2}; }
  InputSource& control(std::size_t i) noexcept;

  // The joystick bits of `port` from every device mapped to it. A keyboard set counts only
  // its key sources (`keys` is the host state by scancode); gamepad n reads samples[n] and
  // is skipped when that gamepad was not sampled.
  static std::uint64_t read(const JoystickMappings& mappings, std::uint8_t port, std::span<const bool> keys,
                            std::span<const GamepadSample> samples) noexcept;
  // Clears the keys of keyboard sets on one of the machine's ports from the machine's copy
  // of the keyboard state, so joystick keys do not type too.
  static void mask_keys(const JoystickMappings& mappings, std::size_t port_count,
                        std::span<std::uint8_t> machine_keys) noexcept;

  bool operator==(const JoystickMapping&) const = default;
};

// The mapping a device starts with and goes back to on a reset.
JoystickMapping default_joystick_mapping(HostInputDevice device) noexcept;
JoystickMappings default_joystick_mappings() noexcept;

}  // namespace plena::config
