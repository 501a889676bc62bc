/*
 * Turns option ids and JSON values into changes of an InputMap, and reads the same map back as
 * option values and host device records. Port numbers in option ids count from 1 while the map's
 * vectors count from 0. A null entry in joysticks is an empty port, shown as "none" in both
 * directions. Setting an option validates fully before its single assignment, so a refusal leaves
 * the map untouched.
 */
#include "sdk/port_options.hpp"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "sdk/messages.hpp"

namespace plena::sdk {

namespace {

CoreError option_error(std::string text) { return CoreError{PLENA_STATUS_OPTION_INVALID, std::move(text)}; }

// Devices that sit on an I/O port or a peripheral connector report their own kind; a
// joystick made of keys is a plain joystick to the host.
std::uint32_t device_kind(const JoystickDevice& device) {
  const auto pointer = static_cast<std::uint32_t>(device.device);
  // Values 1 to 4 become the host kinds 3 to 6, mouse to light gun: 2 gives PLENA_INPUT_PADDLES
  // (4). The sum relies on both enumerations keeping the same order; other values report a
  // joystick.
  return pointer >= 1 && pointer <= 4 ? pointer + 2 : static_cast<std::uint32_t>(PLENA_INPUT_JOYSTICK);
}

}  // namespace

Result<bool> option_flag(std::string_view id, const nlohmann::json& value) {
  if (!value.is_boolean()) {
    return std::unexpected(option_error(fmt::format(msg::option_not_bool, id)));
  }
  return value.get<bool>();
}

std::optional<std::size_t> joystick_port_number(std::string_view id) {
  constexpr std::string_view prefix = "joystick";
  if (!id.starts_with(prefix)) {
    return std::nullopt;
  }
  const std::string_view digits = id.substr(prefix.size());
  // Two digits at most keep the result within 0 to 99, so the sum below cannot overflow.
  // "joystick12" gives 1, then 1 * 10 + 2 = 12; "joystick0" gives 0, which the caller must reject.
  if (digits.empty() || digits.size() > 2) {
    return std::nullopt;
  }
  std::size_t port = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    port = port * 10 + static_cast<std::size_t>(c - '0');
  }
  return port;
}

Result<void> set_joystick_option(InputMap& input, std::string_view id, const nlohmann::json& value) {
  const auto port = joystick_port_number(id);
  // Port 0 has to be refused before the subtraction below, where it would wrap to a huge index.
  if (!port || *port < 1 || *port > input.joysticks.size()) {
    return std::unexpected(option_error(fmt::format(msg::option_unknown, id)));
  }
  const std::size_t index = *port - 1;
  const auto refused = [&] {
    return std::unexpected(option_error(fmt::format(msg::joystick_refused, *port, value.dump())));
  };
  if (!value.is_string()) {
    return refused();
  }
  const std::string& name = value.get_ref<const std::string&>();
  if (name == "none") {
    input.joysticks[index] = nullptr;
    return {};
  }
  // port_devices may have fewer entries than joysticks; a port without a list accepts only "none",
  // handled above.
  if (index >= input.port_devices.size()) {
    return refused();
  }
  const auto& allowed = input.port_devices[index];
  if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
    return refused();
  }
  // A device the definition allows but the table lacks would leave the port silently
  // empty while reporting success.
  const JoystickDevice* device = input.table != nullptr ? input.table->find_device(name) : nullptr;
  if (device == nullptr) {
    return refused();
  }
  input.joysticks[index] = device;
  return {};
}

void append_joystick_options(const InputMap& input, nlohmann::json& list) {
  for (std::size_t port = 0; port < input.joysticks.size(); ++port) {
    const JoystickDevice* device = input.joysticks[port];
    list.push_back({{"id", fmt::format("joystick{}", port + 1)},
                    {"value", device != nullptr ? std::string(device->id) : std::string("none")}});
  }
}

Result<std::span<const plena_input_device>> list_input_devices(
    const InputMap& input, std::array<plena_input_device, max_joystick_ports + 1>& storage) {
  const std::size_t ports = input.joysticks.size();
  // The array has one slot more than max_joystick_ports, for the keyboard, so four ports fill it
  // exactly and a fifth would write past its end.
  if (ports > max_joystick_ports) {
    return std::unexpected(CoreError{PLENA_STATUS_INTERNAL, std::string(msg::too_many_ports)});
  }
  storage[0] = {PLENA_INPUT_KEYBOARD, "keyboard", msg::keyboard_label.data()};
  for (std::size_t port = 0; port < ports; ++port) {
    const JoystickDevice* device = input.joysticks[port];
    // Records keep bare pointers, so the device table must outlive the list and its texts must end
    // in NUL.
    storage[port + 1] = device != nullptr
                            ? plena_input_device{device_kind(*device), device->id.data(), device->label.data()}
                            : plena_input_device{PLENA_INPUT_JOYSTICK, "none", msg::empty_port_label.data()};
  }
  return std::span<const plena_input_device>(storage.data(), ports + 1);
}

std::span<const plena_input_device> list_input_devices(const InputMap& input,
                                                       std::vector<plena_input_device>& storage) {
  storage.clear();
  storage.push_back({PLENA_INPUT_KEYBOARD, "keyboard", msg::keyboard_label.data()});
  for (const JoystickDevice* device : input.joysticks) {
    storage.push_back(device != nullptr
                          ? plena_input_device{device_kind(*device), device->id.data(), device->label.data()}
                          : plena_input_device{PLENA_INPUT_JOYSTICK, "none", msg::empty_port_label.data()});
  }
  return storage;
}

}  // namespace plena::sdk
