/*
 * Merges the host's keys, the typist's held combination and the joysticks that act as keys into
 * one key set, then turns it into matrix rows. The matrix is rebuilt from nothing each time, so a
 * change to any source shows only after apply_input().
 */
#include <algorithm>

#include <fmt/format.h>

#include "cores/cpc/cpc_core_machine.hpp"
#include "cores/cpc/cpc_messages.hpp"

// The keyboard and joysticks as the host and the typist hold them.
namespace plena::cores::cpc {

void CpcCoreMachine::apply_input() {
  sdk::KeySet keys{};
  // While start-up text is being typed the host's keys are left out, so they cannot mix with it.
  if (!start_up.typing_text(typist)) {
    keys = host_keys;
  }
  machine->key_matrix.fill(0);
  if (keyboard_layout != nullptr) {
    sdk::press_key_name(keys, *keyboard_layout, typing_keys.key1);
    sdk::press_key_name(keys, *keyboard_layout, typing_keys.key2);
    const auto& joysticks = config.input_map.joysticks;
    for (std::size_t port = 0; port < joysticks.size(); ++port) {
      const JoystickDevice* device = joysticks[port];
      if (device != nullptr && device->kind == JoystickKind::keys) {
        sdk::press_joystick_keys(*device, static_cast<std::uint32_t>(port_buttons[port]), keyboard_layout->keys, keys);
      }
    }
    sdk::key_set_to_rows(keys, *keyboard_layout, machine->key_matrix);
  }
  // Refreshes the row the AY shows without counting it as read by the CPU.
  machine->scan_keyboard(false);
}

sdk::Result<std::span<const plena_input_device>> CpcCoreMachine::input_devices() {
  return sdk::list_input_devices(config.input_map, device_list);
}

sdk::Result<void> CpcCoreMachine::set_input(std::uint32_t port, const plena_input_state& state) {
  if (port == 0) {
    std::copy(std::begin(state.keys), std::end(state.keys), host_keys.begin());
  } else if (port <= port_buttons.size()) {
    // Port 0 is the keyboard, so port 1 is stored at index 0.
    port_buttons[port - 1] = state.buttons;
  } else {
    return std::unexpected(sdk::CoreError{PLENA_STATUS_INVALID_ARGUMENT, fmt::format(msg::no_such_port, port)});
  }
  apply_input();
  return {};
}

}  // namespace plena::cores::cpc
