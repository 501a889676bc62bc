/*
 * Lists and changes the options of a running session: three tape flags kept in the machine, and
 * the joystick choices kept in the input. set_option tries the flags first and leaves any other id
 * to the joystick code, and a value that is refused returns its error before the machine is
 * touched.
 */
#include <fmt/format.h>

#include "cores/zx81_ace/zx81_ace_core_machine.hpp"
#include "sdk/messages.hpp"

namespace plena::cores::zx81_ace {

template <class Model>
std::string ModelSession<Model>::options() const {
  nlohmann::json list = nlohmann::json::array();
  list.push_back({{"id", "fast_load"}, {"value", machine->fast_load}});
  list.push_back({{"id", "tape_auto_play"}, {"value", machine->auto_play}});
  list.push_back({{"id", "tape_sound"}, {"value", machine->tape_sound}});
  sdk::append_joystick_options(input, list);
  return list.dump();
}

template <class Model>
void ModelSession<Model>::set_tape_flag(std::string_view id, bool on) {
  Machine& m = *machine;
  if (id == "tape_sound") {
    if constexpr (Model::ace) {
      m.set_tape_sound(on);
    } else {
      m.tape_sound = on;
      m.sync_tape(m.cpu.tstates);
    }
    return;
  }
  (id == "fast_load" ? m.fast_load : m.auto_play) = on;
  if constexpr (Model::ace) {
    // Depends on both flags, so it is worked out again whichever of them changed: turning
    // fast_load off clears it even with auto_play on.
    m.tape.stop_at_rom_blocks = m.fast_load && m.auto_play;
  }
}

template <class Model>
sdk::Result<bool> ModelSession<Model>::set_option(std::string_view id, const nlohmann::json& value) {
  if (id == "fast_load" || id == "tape_auto_play" || id == "tape_sound") {
    auto on = sdk::option_flag(id, value);
    if (!on) {
      return std::unexpected(std::move(on.error()));
    }
    set_tape_flag(id, *on);
    return false;
  }
  // The id is at most "joystick" and two digits.
  if (id.size() > 10) {
    return std::unexpected(sdk::CoreError{PLENA_STATUS_OPTION_INVALID, fmt::format(sdk::msg::option_unknown, id)});
  }
  if (auto chosen = sdk::set_joystick_option(input, id, value); !chosen) {
    return std::unexpected(std::move(chosen.error()));
  }
  // Buttons already held may stand for other keys on the new device, so the rows are rebuilt now.
  apply_input();
  return false;
}

template class ModelSession<Zx81Model>;
template class ModelSession<AceModel>;

}  // namespace plena::cores::zx81_ace
