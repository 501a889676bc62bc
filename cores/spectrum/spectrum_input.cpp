/*
 * Turns the host's keyboard, joystick, mouse and light gun state into what the emulated machine
 * reads. set_input stores one port's state, then apply_input rebuilds the key rows, port inputs,
 * guns and mouse buttons from all that is stored. Mouse movement is the exception: it is relative,
 * so set_input adds it to the counters once, where a rebuild would count it again.
 */
#include <fmt/format.h>

#include "cores/spectrum/spectrum_core_machine.hpp"
#include "cores/spectrum/spectrum_messages.hpp"
#include "sdk/key_rows.hpp"
#include "sdk/port_options.hpp"

namespace plena::cores::spectrum {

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
  return sdk::list_input_devices(input, input_device_list);
}

// Port 0 is the keyboard and joystick ports count from 1; a port past the last is refused before
// anything is stored.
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
      // The counters wrap at 256: 250 moved by 10 gives 4, and a movement of -3 is added as 253,
      // which takes 3 off.
      machine.mouse_x = static_cast<std::uint8_t>(machine.mouse_x + static_cast<std::uint8_t>(state.x));
      machine.mouse_y = static_cast<std::uint8_t>(machine.mouse_y - static_cast<std::uint8_t>(state.y));
    }
  }
  apply_input();
  return {};
}

void SpectrumCoreMachine::apply_input() {
  std::array<std::uint8_t, 32> keys{};
  // Host keys are left out while text is being typed for the user, so they cannot mix with it;
  // held_keys are still pressed below.
  if (!start_up.typing_text(typist) && !basic_typer.active()) {
    keys = host_keys;
  }
  if (keyboard != nullptr) {
    for (std::string_view name : held_keys) {
      sdk::press_key_name(keys, *keyboard, name);
    }
  }
  std::array<PortInput, 4> inputs{};
  std::uint64_t input_count = 0;
  bool mouse = false;
  std::uint8_t left = 0;
  std::uint8_t right = 0;
  std::uint64_t gun_count = 0;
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
          // Button b contributes bits[b], so buttons 0b101 give bits[0] | bits[2].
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
        } else if (auto kind = light_gun_kind_of(device->id); kind && gun_count < machine.guns.size()) {
          machine.guns[gun_count++] = LightGun{*kind,
                                               device->port_mask,
                                               device->port_match,
                                               port_positions[port].first,
                                               port_positions[port].second,
                                               ((buttons >> 4) & 1) != 0};
        }
        break;
    }
  }
  // Cleared even without a keyboard layout, so no key stays down from an earlier call.
  machine.rows.fill(0);
  if (keyboard != nullptr) {
    sdk::key_set_to_rows(keys, *keyboard, machine.rows);
  }
  machine.port_inputs = inputs;
  machine.port_input_count = input_count;
  if (machine.mikroplus_active) {
    machine.mikroplus_bits = port_buttons.empty() ? 0 : port_buttons[0];
  }
  machine.mouse_present = mouse;
  // The buttons read active low, right in bit 0 and left in bit 1: none down gives 0xFF, left
  // alone 0xFD.
  machine.mouse_buttons = static_cast<std::uint8_t>(~((left << 1) | right));
  // Entries of guns from this count on may be left from an earlier call and must not be read.
  machine.gun_count = gun_count;
}

}  // namespace plena::cores::spectrum
