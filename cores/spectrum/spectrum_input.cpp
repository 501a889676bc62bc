#include <fmt/format.h>

#include "cores/spectrum/spectrum_core_machine.hpp"
#include "cores/spectrum/spectrum_messages.hpp"

namespace plena::cores::spectrum {

namespace {

constexpr std::size_t max_ports = 4;

std::uint32_t device_kind(const JoystickDevice& device) {
  const auto pointer = static_cast<std::uint32_t>(device.device);
  return pointer >= 1 && pointer <= 4 ? pointer + 2 : static_cast<std::uint32_t>(PLENA_INPUT_JOYSTICK);
}

void press(std::array<std::uint8_t, 32>& keys, const KeyboardLayout& layout, std::string_view name) {
  if (name.empty()) {
    return;
  }
  const auto index = find_key_index(layout, name);
  if (index && *index < 256) {
    keys[*index / 8] |= static_cast<std::uint8_t>(1u << (*index % 8));
  }
}

}  // namespace

std::optional<LightGunKind> light_gun_kind_of(std::string_view id) {
  if (id == "gunstick") return LightGunKind::gunstick;
  if (id == "gunstick_sinclair1") return LightGunKind::gunstick_sinclair1;
  if (id == "gunstick_sinclair2") return LightGunKind::gunstick_sinclair2;
  if (id == "magnum") return LightGunKind::magnum;
  if (id == "magnum_aux") return LightGunKind::magnum_aux;
  if (id == "defender") return LightGunKind::defender;
  return std::nullopt;
}

sdk::Result<std::span<const plena_input_device>> SpectrumCoreMachine::input_devices() {
  const std::size_t ports = input.joysticks.size();
  if (ports > max_ports) {
    return std::unexpected(sdk::CoreError{PLENA_STATUS_INTERNAL, "input_devices: demasiados puertos"});
  }
  input_device_list[0] = {PLENA_INPUT_KEYBOARD, "keyboard", msg::keyboard_label.data()};
  for (std::size_t port = 0; port < ports; ++port) {
    const JoystickDevice* device = input.joysticks[port];
    input_device_list[port + 1] = device != nullptr
                                      ? plena_input_device{device_kind(*device), device->id.data(), device->label.data()}
                                      : plena_input_device{PLENA_INPUT_JOYSTICK, "none", msg::empty_port_label.data()};
  }
  return std::span<const plena_input_device>(input_device_list.data(), ports + 1);
}

sdk::Result<void> SpectrumCoreMachine::set_input(std::uint32_t port, const plena_input_state& state) {
  if (port == 0) {
    std::copy(std::begin(state.keys), std::end(state.keys), host_keys.begin());
  } else {
    if (port > input.joysticks.size()) {
      return std::unexpected(sdk::CoreError{PLENA_STATUS_INVALID_ARGUMENT, fmt::format(msg::no_such_port, port)});
    }
    port_buttons[port - 1] = state.buttons;
    port_positions[port - 1] = {state.x, state.y};
    const JoystickDevice* device = input.joysticks[port - 1];
    if (device != nullptr && device->device == JoystickDeviceType::mouse) {
      machine.mouse_x = static_cast<std::uint8_t>(machine.mouse_x + static_cast<std::uint8_t>(state.x));
      machine.mouse_y = static_cast<std::uint8_t>(machine.mouse_y - static_cast<std::uint8_t>(state.y));
    }
  }
  apply_input();
  return {};
}

void SpectrumCoreMachine::apply_input() {
  std::array<std::uint8_t, 32> keys{};
  const bool typing_text = typist.state != 0 && typist_job == 2;
  if (!typing_text && !basic_typer.active()) {
    keys = host_keys;
  }
  if (keyboard != nullptr) {
    for (std::string_view name : held_keys) {
      press(keys, *keyboard, name);
    }
  }
  std::array<PortInput, 4> inputs{};
  std::uint64_t input_count = 0;
  bool mouse = false;
  std::uint8_t left = 0;
  std::uint8_t right = 0;
  bool gun = false;
  for (std::size_t port = 0; port < input.joysticks.size(); ++port) {
    const JoystickDevice* device = input.joysticks[port];
    if (device == nullptr) {
      continue;
    }
    const std::uint64_t buttons = port_buttons[port];
    switch (device->kind) {
      case JoystickKind::keys:
        if (keyboard != nullptr) {
          sdk::press_joystick_keys(*device, static_cast<std::uint32_t>(buttons), keyboard->keys, keys);
        }
        break;
      case JoystickKind::io_port:
        if (input_count < inputs.size()) {
          std::uint8_t bits = 0;
          for (std::size_t b = 0; b < joystick_control_count; ++b) {
            if ((buttons >> b) & 1) {
              bits |= device->bits[b];
            }
          }
          inputs[input_count++] = PortInput{device->port_mask, device->port_match, bits};
        }
        break;
      case JoystickKind::peripheral:
        if (device->id == "kempston_mouse") {
          mouse = true;
          left |= (buttons >> 4) & 1;
          right |= (buttons >> 5) & 1;
        } else if (auto kind = light_gun_kind_of(device->id); kind && !gun) {
          gun = true;
          machine.gun_kind = *kind;
          machine.gun_port_mask = device->port_mask;
          machine.gun_port_value = device->port_match;
          machine.gun_x = port_positions[port].first;
          machine.gun_y = port_positions[port].second;
          machine.gun_trigger = ((buttons >> 4) & 1) != 0;
        }
        break;
    }
  }
  machine.rows.fill(0);
  if (keyboard != nullptr) {
    for (std::size_t n = 0; n < keyboard->keys.size() && n < 256; ++n) {
      if ((keys[n / 8] >> (n % 8)) & 1) {
        const LayoutKey& key = keyboard->keys[n];
        machine.rows[key.row & 15] |= static_cast<std::uint8_t>(1u << key.column);
      }
    }
  }
  machine.port_inputs = inputs;
  machine.port_input_count = input_count;
  if (machine.mikroplus_active) {
    machine.mikroplus_bits = port_buttons.empty() ? 0 : port_buttons[0];
  }
  machine.mouse_present = mouse;
  machine.mouse_buttons = static_cast<std::uint8_t>(~((left << 1) | right));
  machine.gun_present = gun;
}

}  // namespace plena::cores::spectrum
