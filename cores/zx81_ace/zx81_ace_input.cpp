/*
 * Turns host input into the keyboard rows of the machine, and serves the register, memory, peek
 * and poke calls. set_input stores the state of one port, then apply_input rebuilds the whole key
 * set from the typed keys, the host keys and the joysticks, so a released key leaves nothing
 * behind.
 */
#include <algorithm>

#include <fmt/format.h>

#include "cores/zx81_ace/zx81_ace_core_machine.hpp"
#include "cores/zx81_ace/zx81_ace_messages.hpp"
#include "sdk/messages.hpp"

namespace plena::cores::zx81_ace {

namespace {

sdk::CoreError not_ram() { return {PLENA_STATUS_INVALID_ARGUMENT, std::string(sdk::msg::poke_not_ram)}; }

}  // namespace

template <class Model>
void ModelSession<Model>::apply_input() {
  sdk::KeySet keys{};
  // While the start-up types its text the host keys are left out, so they can't mix with it. They
  // stay in host_keys and count again at the first call after the typing.
  if (!start_up.typing_text(typist)) {
    keys = host_keys;
  }
  sdk::press_key_name(keys, *keyboard_layout, typing_keys.key1);
  sdk::press_key_name(keys, *keyboard_layout, typing_keys.key2);
  for (std::size_t port = 0; port < input.joysticks.size(); ++port) {
    const JoystickDevice* device = input.joysticks[port];
    if (device != nullptr && device->kind == JoystickKind::keys) {
      sdk::press_joystick_keys(*device, static_cast<std::uint32_t>(port_buttons[port]), keyboard_layout->keys, keys);
    }
  }
  sdk::key_set_to_rows(keys, *keyboard_layout, machine->rows);
}

template <class Model>
sdk::Result<std::span<const plena_input_device>> ModelSession<Model>::input_devices() {
  return sdk::list_input_devices(input, device_list);
}

template <class Model>
sdk::Result<void> ModelSession<Model>::set_input(std::uint32_t port, const plena_input_state& state) {
  // Port 0 is the keyboard and joysticks count from 1, so port 1 lands in port_buttons[0].
  if (port == 0) {
    std::copy(std::begin(state.keys), std::end(state.keys), host_keys.begin());
  } else if (port <= input.joysticks.size()) {
    port_buttons[port - 1] = state.buttons;
  } else {
    return std::unexpected(
        sdk::CoreError{PLENA_STATUS_INVALID_ARGUMENT, fmt::format(msg::no_such_port, Model::display_name, port)});
  }
  apply_input();
  return {};
}

template <class Model>
std::string ModelSession<Model>::registers() const {
  const auto& cpu = machine->cpu;
  return sdk::registers_document(cpu, machine->frame, cpu.tstates - machine->frame_start);
}

template <class Model>
sdk::Result<plena_memory_view> ModelSession<Model>::memory(std::uint32_t kind) {
  if (kind != PLENA_MEMORY_SYSTEM_RAM) {
    return std::unexpected(
        sdk::CoreError{PLENA_STATUS_UNSUPPORTED, fmt::format(msg::only_system_ram, Model::display_name)});
  }
  return plena_memory_view{machine->ram.data(), machine->ram.size()};
}

template <class Model>
sdk::Result<std::uint8_t> ModelSession<Model>::peek(std::uint32_t address) const {
  if (address > 0xFFFF) {
    return std::unexpected(sdk::CoreError{PLENA_STATUS_INVALID_ARGUMENT, std::string(sdk::msg::peek_beyond)});
  }
  // Straight from the memory arrays: no CPU time, no picture catch-up.
  return machine->read_memory(static_cast<std::uint16_t>(address));
}

template <class Model>
sdk::Result<void> ModelSession<Model>::poke(std::uint32_t address, std::uint8_t value) {
  if (address > 0xFFFF) {
    return std::unexpected(not_ram());
  }
  const auto at = static_cast<std::uint16_t>(address);
  if constexpr (Model::ace) {
    // The RAM array starts at 0x3C00. With 1 KB fitted, 0x4000 gives 0x400, which equals the size
    // and is refused. From 0x2000 to 0x3FFF no size test is needed, as the smallest RAM already
    // reaches 0x3FFF.
    if (at < 0x2000 || (at >= 0x4000 && at - 0x3C00U >= machine->ram.size())) {
      return std::unexpected(not_ram());
    }
  } else {
    // The same bit 14 test as in write_memory: 0x8000 has it clear and reads the ROM, while 0xC000
    // has it set and reaches RAM.
    if ((at & 0x4000) == 0) {
      return std::unexpected(not_ram());
    }
  }
  machine->write_memory(at, value);
  return {};
}

// The templates are defined in this source file, so both models are instantiated here for the
// callers elsewhere to link.
template class ModelSession<Zx81Model>;
template class ModelSession<AceModel>;

}  // namespace plena::cores::zx81_ace
