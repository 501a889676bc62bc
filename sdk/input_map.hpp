#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "defs/joystick_table.hpp"
#include "defs/keyboard_layout.hpp"
#include "sdk/definition_fields.hpp"

namespace plena::sdk {

// A core's view of the definition's input section. The table and the device entries are
// the program's constant tables.
struct InputMap {
  const JoystickTable* table = nullptr;
  std::vector<std::vector<std::string>> port_devices;  // device ids allowed per port
  std::vector<const JoystickDevice*> joysticks;        // per port; null for "none"
};

Field<InputMap> read_input_map(const nlohmann::json& document);

// The layout "/input/keyboard" names.
Field<const KeyboardLayout*> read_keyboard_layout(const nlohmann::json& document);

// Turns a keyboard-mapped joystick into key presses: for each of the bits 0 to 5 (up,
// down, left, right, fire, second fire) that is set, the key the device names for it is
// added to the 256-bit key set. Keys the layout lacks are skipped.
void press_joystick_keys(const JoystickDevice& device, std::uint32_t bits, std::span<const LayoutKey> keys,
                         std::span<std::uint8_t, 32> key_set) noexcept;

}  // namespace plena::sdk
