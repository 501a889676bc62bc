/*
 * Lists the options of a running MSX as JSON and changes them one at a time. The tape and disk
 * options depend on the same configuration tests in options and set_option, so one that is not
 * listed is not accepted either. Joystick options live in config.input and reach the machine
 * through apply_input.
 */
#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "cores/msx/msx_core_machine.hpp"
#include "cores/msx/msx_messages.hpp"
#include "sdk/port_options.hpp"

namespace plena::cores::msx {

namespace {

sdk::CoreError unknown_option(std::string_view id) {
  return sdk::CoreError{PLENA_STATUS_OPTION_INVALID, fmt::format(msg::unknown_option, id)};
}

}  // namespace

bool MsxCoreMachine::has_tape() const noexcept { return !config.tape_extensions.empty(); }

std::string MsxCoreMachine::options() const {
  nlohmann::json list = nlohmann::json::array();
  if (has_tape()) {
    list.push_back({{"id", "fast_load"}, {"value", tape_fast_load}});
    list.push_back({{"id", "tape_auto_play"}, {"value", machine->tape_auto_play}});
    list.push_back({{"id", "tape_sound"}, {"value", machine->tape_sound}});
  }
  if (config.drives != 0) {
    list.push_back({{"id", "fast_load_disk"}, {"value", disk_fast_load}});
  }
  sdk::append_joystick_options(config.input, list);
  return list.dump();
}

sdk::Result<bool> MsxCoreMachine::set_option(std::string_view id, const nlohmann::json& value) {
  const bool tape_option = id == "tape_auto_play" || id == "fast_load" || id == "tape_sound";
  // A known id on a machine without that device fails this test and ends in the unknown-option
  // error below.
  if ((tape_option && has_tape()) || (id == "fast_load_disk" && config.drives != 0)) {
    auto flag = sdk::option_flag(id, value);
    if (!flag) {
      return std::unexpected(std::move(flag.error()));
    }
    if (id == "tape_auto_play") {
      machine->tape_auto_play = *flag;
    } else if (id == "fast_load_disk") {
      disk_fast_load = *flag;
    } else if (id == "fast_load") {
      // The flag is kept twice: options reports the core's copy and load_hooks obeys the
      // machine's, so both must change together.
      tape_fast_load = *flag;
      machine->tape_fast_load = *flag;
    } else {
      machine->tape_sound = *flag;
      // Recomputes the output level at the current CPU time, so the switch does not wait for the
      // next tape or click change.
      machine->update_sound_level(machine->cpu.tstates);
    }
    return false;
  }
  if (id.starts_with("joystick")) {
    auto set = sdk::set_joystick_option(config.input, id, value);
    if (!set) {
      return std::unexpected(std::move(set.error()));
    }
    apply_input();
    return false;
  }
  return std::unexpected(unknown_option(id));
}

}  // namespace plena::cores::msx
