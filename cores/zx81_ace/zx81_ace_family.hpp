/*
 * Describes the core to the adapter template: its identity, the machine ids it serves, and static
 * functions that write a machine's information document or create a session. It keeps no state;
 * whatever runs belongs to the session that create returns.
 */
#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cores/zx81_ace/zx81_ace_core_machine.hpp"
#include "cores/zx81_ace/zx81_ace_models.hpp"
#include "sdk/adapter_support.hpp"
#include "sdk/host_link.hpp"

namespace plena::cores::zx81_ace {

// The core "zx81-ace" behind the operation table.
struct Zx81AceFamily {
  using Machine = Session;

  static constexpr const char* id = "zx81-ace";
  static constexpr const char* name = "Sinclair ZX81 y Jupiter Ace";
  static constexpr const char* version = "0.2.0";
  // A reference to the models' own array, so the list exists once.
  static constexpr const auto& machine_ids = model_ids;

  static sdk::Result<std::string> machine_info(std::string_view machine_id) { return write_machine_info(machine_id); }
  static sdk::Result<std::unique_ptr<Session>> create(std::string_view machine_id, const nlohmann::json& definition,
                                                      sdk::HostLink host);
};

}  // namespace plena::cores::zx81_ace
