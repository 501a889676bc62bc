#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk/adapter_support.hpp"
#include "sdk/input_map.hpp"
#include "sdk/plena_core.h"

// The option and input-device answers every keyboard family gives alike: boolean options,
// the "joystickN" options over the definition's ports, and the device list.
namespace plena::sdk {

// The most joystick ports a device list holds (the keyboard takes the first record).
inline constexpr std::size_t max_joystick_ports = 4;

// A boolean option's value, or option_invalid with "{id}: debe ser true o false".
Result<bool> option_flag(std::string_view id, const nlohmann::json& value);

// The port named by "joystick" and one or two decimal digits; anything else is no port.
std::optional<std::size_t> joystick_port_number(std::string_view id);

// Sets a "joystickN" option: "none" empties the port; a device the port allows and the
// table holds is put on it. An id naming no port gives "opcion desconocida: {id}", a value
// the port cannot take "joystick no valido para el puerto {N}: {value as JSON}"; a refusal
// changes nothing.
Result<void> set_joystick_option(InputMap& input, std::string_view id, const nlohmann::json& value);

// Appends {"id": "joystickN", "value": device id or "none"} for every port, port 1 first.
void append_joystick_options(const InputMap& input, nlohmann::json& list);

// The device list: the keyboard, then one record per joystick port. The records view the
// constant device tables; `storage` holds them until the next call.
Result<std::span<const plena_input_device>> list_input_devices(
    const InputMap& input, std::array<plena_input_device, max_joystick_ports + 1>& storage);

// The same list for any number of ports, held in `storage` until the next call.
std::span<const plena_input_device> list_input_devices(const InputMap& input, std::vector<plena_input_device>& storage);

}  // namespace plena::sdk
