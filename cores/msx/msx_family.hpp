#pragma once
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cores/msx/msx_core_machine.hpp"
#include "cores/msx/msx_models.hpp"
#include "sdk/adapter_support.hpp"
#include "sdk/host_link.hpp"

namespace plena::cores::msx {

// The core "msx" behind the operation table.
struct MsxFamily {
  using Machine = MsxCoreMachine;

  static constexpr const char* id = "msx";
  static constexpr const char* name = "MSX";
  static constexpr const char* version = "0.1.0";
  static constexpr const auto& machine_ids = model_ids;

  static sdk::Result<std::string> machine_info(std::string_view machine_id) { return write_machine_info(machine_id); }
  static sdk::Result<std::unique_ptr<MsxCoreMachine>> create(std::string_view machine_id,
                                                             const nlohmann::json& definition, sdk::HostLink host);
};

}  // namespace plena::cores::msx
