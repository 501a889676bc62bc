#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cores/test/test_pattern_machine.hpp"
#include "sdk/adapter_support.hpp"
#include "sdk/host_link.hpp"

namespace plena::cores::test {

// The core "test": the test-pattern machine behind the operation table.
struct TestFamily {
  using Machine = TestPatternMachine;

  static constexpr const char* id = "test";
  static constexpr const char* name = "Maquina de prueba";
  static constexpr const char* version = "0.1.0";
  static constexpr std::array<const char*, 1> machine_ids{"test-pattern"};
  // The machine is plain data: a state is read into a copy, so a refused one leaves
  // nothing half loaded.
  static constexpr bool load_state_into_copy = true;

  static sdk::Result<std::string> machine_info(std::string_view machine_id);
  static sdk::Result<std::unique_ptr<TestPatternMachine>> create(std::string_view machine_id,
                                                                 const nlohmann::json& definition, sdk::HostLink host);
};

}  // namespace plena::cores::test
