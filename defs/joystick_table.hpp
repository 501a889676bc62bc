#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace plena {

// How a device reaches the machine.
enum class JoystickKind : std::uint32_t {
  io_port = 0,     // read through an input port of the machine
  keys = 1,        // presses keys of the machine keyboard
  peripheral = 2,  // emulated by the core by its own means
};

enum class JoystickDeviceType : std::uint8_t {
  joystick = 0,
  mouse = 1,
  paddle = 2,
  analog_joystick = 3,
  lightgun = 4,
};

// Controls in this order everywhere: up, down, left, right, fire1, fire2.
inline constexpr std::size_t joystick_control_count = 6;

struct JoystickDevice {
  std::string_view id;     // unique in the table; views NUL-terminated literals
  std::string_view label;  // likewise NUL-terminated
  JoystickKind kind = JoystickKind::io_port;
  JoystickDeviceType device = JoystickDeviceType::joystick;
  // When port_mask is not 0 the device answers the ports whose address ANDed
  // with port_mask equals port_match.
  std::uint16_t port_mask = 0;
  std::uint16_t port_match = 0;
  std::array<std::uint8_t, joystick_control_count> bits{};      // io_port devices; 0 for none
  std::array<std::string_view, joystick_control_count> keys{};  // keys devices; empty for none
};

struct JoystickTable {
  std::string_view id;
  std::span<const JoystickDevice> devices;

  // The device with exactly this id, or null; an empty id finds the first
  // device whose id is empty.
  const JoystickDevice* find_device(std::string_view device_id) const;
};

// Built-in tables: zx-spectrum, pentagon, zx81, jupiter-ace, amstrad-cpc, gx4000,
// msx, test-pattern. Exact, case-sensitive comparison.
const JoystickTable* find_joystick_table(std::string_view id);
std::span<const JoystickTable> joystick_tables();

}  // namespace plena
