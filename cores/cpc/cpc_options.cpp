/*
 * Lists the machine's options with their current values as JSON, and changes one by its id. Tape
 * and disk switches exist only where the configuration has tape extensions or the machine has a
 * disk controller; joystick options are left to the sdk helpers. Both methods test the same
 * conditions, so an option added to one belongs in the other too.
 */
#include "cores/cpc/cpc_core_machine.hpp"

namespace plena::cores::cpc {

std::string CpcCoreMachine::options() const {
  nlohmann::json list = nlohmann::json::array();
  if (!config.tape_extensions.empty()) {
    list.push_back({{"id", "fast_load"}, {"value", tape_fast_load}});
    list.push_back({{"id", "tape_auto_play"}, {"value", machine->tape_auto_play}});
    list.push_back({{"id", "tape_sound"}, {"value", machine->tape_sound_on}});
  }
  if (machine->fdc) {
    list.push_back({{"id", "fast_load_disk"}, {"value", disk_fast_load}});
  }
  sdk::append_joystick_options(config.input_map, list);
  return list.dump();
}

sdk::Result<void> CpcCoreMachine::set_option(std::string_view id, const nlohmann::json& value) {
  const bool tape = !config.tape_extensions.empty();
  const bool disk = machine->fdc != nullptr;
  if ((tape && (id == "tape_auto_play" || id == "fast_load" || id == "tape_sound")) ||
      (disk && id == "fast_load_disk")) {
    // The value is checked before anything is stored, so a bad one leaves the option as it was.
    auto on = sdk::option_flag(id, value);
    if (!on) {
      return std::unexpected(on.error());
    }
    if (id == "tape_auto_play") {
      machine->tape_auto_play = *on;
    } else if (id == "fast_load_disk") {
      disk_fast_load = *on;
    } else if (id == "fast_load") {
      tape_fast_load = *on;
      // The flag lives in two places: the core's copy feeds options() and the fast loading report,
      // the machine has its own. They must be set together.
      machine->fast_load = *on;
    } else {
      machine->tape_sound_on = *on;
      machine->sync_tape(machine->cpu.tstates);
    }
    return {};
  }
  // An id for absent hardware, such as "fast_load_disk" without a controller, also ends up here.
  if (auto chosen = sdk::set_joystick_option(config.input_map, id, value); !chosen) {
    return chosen;
  }
  apply_input();
  return {};
}

}  // namespace plena::cores::cpc
