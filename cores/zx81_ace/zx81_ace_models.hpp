#pragma once
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "cores/zx81_ace/ace_machine.hpp"
#include "cores/zx81_ace/zx81_ace_config.hpp"
#include "cores/zx81_ace/zx81_machine.hpp"
#include "media/tape_formats.hpp"
#include "sdk/adapter_support.hpp"

namespace plena::cores::zx81_ace {

inline constexpr std::array<const char*, 2> model_ids = {"zx81", "jupiter-ace"};

// The machine information document of a model, compact with its keys in byte order.
sdk::Result<std::string> write_machine_info(std::string_view machine_id);

// What the two models put into the one session template.
struct Zx81Model {
  using Config = Zx81Config;
  using Machine = Zx81Machine;
  static constexpr std::string_view id = "zx81";
  static constexpr std::string_view display_name = "el ZX81";
  static constexpr std::string_view layout_id = "zx81";
  static constexpr bool ace = false;
  static std::span<const media::TapeFormat> tape_formats() { return media::zx81_tape_formats; }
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
