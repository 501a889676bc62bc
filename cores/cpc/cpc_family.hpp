/*
 * Describes the CPC core to the generic CoreAdapter: its identity, the machine type it runs, the
 * models it lists, and how to describe or create one. The members are static, so no CpcFamily
 * object is needed; the state lives in the CpcCoreMachine that create() returns.
 */
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cores/cpc/cpc_core_machine.hpp"
#include "cores/cpc/cpc_models.hpp"
#include "sdk/adapter_support.hpp"
#include "sdk/host_link.hpp"

namespace plena::cores::cpc {

// The core "amstrad-cpc" behind the operation table.
struct CpcFamily {
  using Machine = CpcCoreMachine;

  static constexpr const char* id = "amstrad-cpc";
  static constexpr const char* name = "Amstrad CPC";
  static constexpr const char* version = "0.2.0";
  static constexpr const auto& machine_ids = model_ids;

  static sdk::Result<std::string> machine_info(std::string_view machine_id) { return write_machine_info(machine_id); }
  static sdk::Result<std::unique_ptr<CpcCoreMachine>> create(std::string_view machine_id,
                                                             const nlohmann::json& definition, sdk::HostLink host);
};

}  // namespace plena::cores::cpc
