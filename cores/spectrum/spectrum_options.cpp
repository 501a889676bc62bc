/*
 * Lists the machine's current options as JSON and applies changes to them while it runs. Ids
 * handled here return early; the rest go to the shared joystick options, where a choice that makes
 * two light guns clash is undone.
 */
#include "cores/spectrum/definition_reader.hpp"
#include "cores/spectrum/spectrum_core_machine.hpp"
#include "sdk/port_options.hpp"

namespace plena::cores::spectrum {

std::string SpectrumCoreMachine::options() const {
  nlohmann::json list = nlohmann::json::array();
  list.push_back({{"id", "fast_load"}, {"value", machine.fast_load}});
  list.push_back({{"id", "tape_auto_play"}, {"value", machine.auto_play}});
  list.push_back({{"id", "tape_sound"}, {"value", machine.ula.tape_sound != 0}});
  // Offered only with a disk interface fitted; set_option tests the same condition, so keep both
  // in step.
  if (machine.beta || machine.fdc) {
    list.push_back({{"id", "fast_load_disk"}, {"value", disk_fast_load}});
  }
  sdk::append_joystick_options(input, list);
  return list.dump();
}

sdk::Result<void> SpectrumCoreMachine::set_option(std::string_view id, const nlohmann::json& value) {
  const auto flag = [&] { return sdk::option_flag(id, value); };
  if (id == "fast_load") {
    auto on = flag();
    if (!on) {
      return std::unexpected(on.error());
    }
    machine.fast_load = *on;
    // Depends on both options, so both branches recompute it and the order of setting them does
    // not matter.
    machine.tape.stop_at_rom_blocks = machine.fast_load && machine.auto_play;
    // Forgets the loop being accelerated, so nothing found under the old setting carries over.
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
  // The clash check needs the new choice already in place, so the old list is kept for restoring.
  const std::vector<const JoystickDevice*> before = input.joysticks;
  if (auto chosen = sdk::set_joystick_option(input, id, value); !chosen) {
    return chosen;
  }
  // Ids count ports from 1 and the check from 0: port 2 becomes index 1.
  if (auto clash = light_gun_clash(input, sdk::joystick_port_number(id).value_or(1) - 1)) {
    input.joysticks = before;
    return std::unexpected(sdk::CoreError{PLENA_STATUS_OPTION_INVALID, std::move(*clash)});
  }
  apply_input();
  return {};
}

}  // namespace plena::cores::spectrum
