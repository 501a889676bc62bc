#include <fmt/format.h>

#include "cores/msx/msx_core_machine.hpp"
#include "cores/msx/msx_messages.hpp"
#include "devices/typing_status.hpp"
#include "sdk/port_options.hpp"

namespace plena::cores::msx {

namespace {

// Typed text holds each key for 3 frames with at least 3 released frames before it.
constexpr std::uint32_t typed_hold_frames = 3;
constexpr std::uint32_t typed_min_wait = 3;

}  // namespace

void MsxCoreMachine::apply_input() {
  sdk::KeySet keys{};
  if (!start_up.typing_text(typist)) {
    keys = host_keys;
  }
  if (keyboard != nullptr) {
    for (std::string_view name : typed_keys) {
      sdk::press_key_name(keys, *keyboard, name);
    }
  }
  machine->joystick_lines.fill(0);
  const std::vector<const JoystickDevice*>& devices = config.input.joysticks;
  for (std::size_t port = 0; port < devices.size() && port < port_states.size(); ++port) {
    const JoystickDevice* device = devices[port];
    if (device == nullptr) {
      continue;
    }
    const std::uint64_t bits = port_states[port];
    if (device->kind == JoystickKind::keys) {
      if (keyboard != nullptr) {
        sdk::press_joystick_keys(*device, static_cast<std::uint32_t>(bits), keyboard->keys, keys);
      }
    } else if (device->kind == JoystickKind::io_port && port < machine->joystick_lines.size()) {
      std::uint8_t line = 0;
      for (std::size_t b = 0; b < joystick_control_count; ++b) {
        if (((bits >> b) & 1) != 0) {
          line |= device->bits[b];
        }
      }
      machine->joystick_lines[port] = line & 0x3F;
    }
  }
  machine->rows.fill(0);
  if (keyboard != nullptr) {
    sdk::key_set_to_rows(keys, *keyboard, machine->rows);
  }
}

std::span<const plena_input_device> MsxCoreMachine::input_devices() {
  return sdk::list_input_devices(config.input, device_list);
}

sdk::Result<void> MsxCoreMachine::set_input(std::uint32_t port, const plena_input_state& state) {
  if (port == 0) {
    std::copy(std::begin(state.keys), std::end(state.keys), host_keys.begin());
  } else {
    if (port - 1 >= port_states.size()) {
      return std::unexpected(sdk::CoreError{PLENA_STATUS_INVALID_ARGUMENT, fmt::format(msg::no_such_port, port)});
    }
    port_states[port - 1] = state.buttons;
  }
  apply_input();
  return {};
}

sdk::Result<void> MsxCoreMachine::type_text(std::string_view text) {
  KeySequence sequence = text_to_keys(text, *keyboard);
  if (sequence.keys.empty()) {
    return std::unexpected(sdk::CoreError{PLENA_STATUS_INVALID_ARGUMENT, std::string(msg::nothing_typable)});
  }
  if (sequence.skipped > 0) {
    sdk::send_log(host, PLENA_LOG_WARN, fmt::format(msg::characters_skipped, sequence.skipped));
  }
  // The text takes the place of the content's start-up lines still to come; given while the
  // BIOS starts, it waits for the BIOS to ask for keys as they would, since keys pressed
  // before then are lost.
  boot_lines.clear();
  boot_next = 0;
  start_up.start_text(typist, hold_keys(sequence.keys, typed_hold_frames, typed_min_wait), start_up.starting);
  return {};
}

std::string MsxCoreMachine::typing_status() const {
  TypingStatus status;
  status.outcome = start_up.outcome(typist);
  return write_typing_status(status).dump();
}

void MsxCoreMachine::typing_stop() {
  start_up.stop_text(typist);
  typed_keys = {};
  apply_input();
}

void MsxCoreMachine::cancel_typing() {
  typist.stop();
  typed_keys = {};
  boot_lines.clear();
  boot_next = 0;
  apply_input();
}

void MsxCoreMachine::typist_step() {
  // The BIOS takes start-up lines at once: the core starts each at a new prompt.
  const KeyCombo keys = typist.next_frame(start_up.ready(true, machine->prompts > 0));
  typed_keys = {keys.key1, keys.key2};
  apply_input();
}

}  // namespace plena::cores::msx
