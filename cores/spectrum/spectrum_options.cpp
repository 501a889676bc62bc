#include <fmt/format.h>

#include "cores/spectrum/spectrum_core_machine.hpp"
#include "cores/spectrum/spectrum_messages.hpp"

namespace plena::cores::spectrum {

namespace {

sdk::CoreError option_error(std::string text) { return sdk::CoreError{PLENA_STATUS_OPTION_INVALID, std::move(text)}; }

// The port number of "joystick" followed by one or two digits, or nothing.
std::optional<std::size_t> joystick_port(std::string_view id) {
  constexpr std::string_view prefix = "joystick";
  if (!id.starts_with(prefix)) {
    return std::nullopt;
  }
  const std::string_view digits = id.substr(prefix.size());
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

}  // namespace

std::string SpectrumCoreMachine::options() const {
  nlohmann::json list = nlohmann::json::array();
  list.push_back({{"id", "fast_load"}, {"value", machine.fast_load}});
  list.push_back({{"id", "tape_auto_play"}, {"value", machine.auto_play}});
  list.push_back({{"id", "tape_sound"}, {"value", machine.ula.tape_sound != 0}});
  if (machine.beta || machine.fdc) {
    list.push_back({{"id", "fast_load_disk"}, {"value", disk_fast_load}});
  }
  for (std::size_t port = 0; port < input.joysticks.size(); ++port) {
    const JoystickDevice* device = input.joysticks[port];
    list.push_back({{"id", fmt::format("joystick{}", port + 1)},
                    {"value", device != nullptr ? std::string(device->id) : std::string("none")}});
  }
  return list.dump();
}

sdk::Result<void> SpectrumCoreMachine::set_option(std::string_view id, const nlohmann::json& value) {
  const auto flag = [&]() -> sdk::Result<bool> {
    if (!value.is_boolean()) {
      return std::unexpected(option_error(fmt::format(msg::option_not_bool, id)));
    }
    return value.get<bool>();
  };
  if (id == "fast_load") {
    auto on = flag();
    if (!on) {
      return std::unexpected(on.error());
    }
    machine.fast_load = *on;
    machine.tape.stop_at_rom_blocks = machine.fast_load && machine.auto_play;
    machine.accel_loop = 0;
    machine.accel_pc = 0;
    machine.accel_armed = false;
    machine.accel_edges = 0;
    machine.fixup_pending = false;
    return {};
  }
  if (id == "tape_auto_play") {
    auto on = flag();
    if (!on) {
      return std::unexpected(on.error());
    }
    machine.auto_play = *on;
    machine.tape.stop_at_rom_blocks = machine.fast_load && machine.auto_play;
    machine.loader_reads = 0;
    return {};
  }
  if (id == "tape_sound") {
    auto on = flag();
    if (!on) {
      return std::unexpected(on.error());
    }
    machine.ula.set_tape_sound(*on, machine.cpu.tstates);
    return {};
  }
  if (id == "fast_load_disk" && (machine.beta || machine.fdc)) {
    auto on = flag();
    if (!on) {
      return std::unexpected(on.error());
    }
    disk_fast_load = *on;
    return {};
  }
  const auto port = joystick_port(id);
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
  } else {
    const auto& allowed = input.port_devices[index];
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
      return refused();
    }
    input.joysticks[index] = input.table != nullptr ? input.table->find_device(name) : nullptr;
  }
  apply_input();
  return {};
}

}  // namespace plena::cores::spectrum
