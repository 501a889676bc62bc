/*
 * Gives the session template its compile-time facts about each machine: config and machine types,
 * ids, display name and tape formats. Both structs must offer the same member names, since the
 * template reads them through Model.
 */
#pragma once
#include <span>
#include <string_view>

#include "cores/zx81_ace/ace_machine.hpp"
#include "cores/zx81_ace/machine_config.hpp"
#include "cores/zx81_ace/zx81_machine.hpp"
#include "media/tape_formats.hpp"

// What the two models put into the one session template.
namespace plena::cores::zx81_ace {

struct Zx81Model {
  using Config = Zx81Config;
  using Machine = Zx81Machine;
  static constexpr std::string_view id = "zx81";
  static constexpr std::string_view display_name = "el ZX81";
  static constexpr std::string_view layout_id = "zx81";
  // Being constexpr, it can drive if constexpr, where the branch not taken may use members this
  // machine lacks.
  static constexpr bool ace = false;
  static std::span<const media::TapeFormat> tape_formats() { return media::sinclair_tape_formats; }
};

struct AceModel {
  using Config = AceConfig;
  using Machine = AceMachine;
  static constexpr std::string_view id = "jupiter-ace";
  static constexpr std::string_view display_name = "la Jupiter Ace";
  static constexpr std::string_view layout_id = "jupiter-ace";
  static constexpr bool ace = true;
  static std::span<const media::TapeFormat> tape_formats() { return media::ace_tape_formats; }
};

}  // namespace plena::cores::zx81_ace
