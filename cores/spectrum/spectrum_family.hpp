/*
 * Gathers the Spectrum core's id, name, version, machine list and machine type as static members,
 * so they can be used without an instance.
 */
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cores/spectrum/spectrum_core_machine.hpp"
#include "cores/spectrum/spectrum_models.hpp"
#include "sdk/adapter_support.hpp"
#include "sdk/host_link.hpp"

namespace plena::cores::spectrum {

// The core "sinclair-spectrum" behind the operation table.
struct SpectrumFamily {
  using Machine = SpectrumCoreMachine;

  static constexpr const char* id = "sinclair-spectrum";
  static constexpr const char* name = "Sinclair ZX Spectrum";
  static constexpr const char* version = "0.1.0";
  // A reference, so model_ids stays the one list of machines.
  static constexpr const auto& machine_ids = model_ids;

  static sdk::Result<std::string> machine_info(std::string_view machine_id) { return write_machine_info(machine_id); }
  // On success the caller owns the machine through the unique_ptr.
  static sdk::Result<std::unique_ptr<SpectrumCoreMachine>> create(std::string_view machine_id,
                                                                  const nlohmann::json& definition, sdk::HostLink host);
};

}  // namespace plena::cores::spectrum
