#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cores/msx/cbios_machines.hpp"
#include "cores/msx/msx_family.hpp"
#include "media/cas_tape.hpp"
#include "sdk/core_adapter.hpp"
#include "support/core_host.hpp"
#include "support/shipped_definition.hpp"

extern "C" const plena_core_api* plena_core_entry_msx(void);

namespace plena::cores::msx::test {

inline const plena_core_api& api() { return *plena_core_entry_msx(); }

// A shipped model whose system ROM is a loop that waits with interrupts off; for tests
// that need the core's answers and not a BIOS.
inline nlohmann::json idle_definition(const char* model, plena::test::RecordingHost& host) {
  nlohmann::json document = plena::test::shipped_definition(model);
  document["memory"][0]["source"] = "bios:idle.rom";
  std::vector<std::uint8_t> rom(0x8000, 0xFF);
  rom[0] = 0xF3;  // DI
  rom[1] = 0x18;  // JR $
  rom[2] = 0xFE;
  host.roms["idle.rom"] = rom;
  return document;
}

// A .cas file: each block behind its 8-byte header, aligned as the format wants.
inline std::vector<std::uint8_t> cas_file(const std::vector<std::vector<std::uint8_t>>& blocks) {
  std::vector<std::uint8_t> file;
  for (const auto& block : blocks) {
    while (file.size() % 8 != 0) file.push_back(0);
    file.insert(file.end(), media::CAS_HEADER.begin(), media::CAS_HEADER.end());
    file.insert(file.end(), block.begin(), block.end());
  }
  return file;
}

// The instance object behind an instance handle.
inline MsxCoreMachine& machine_of(plena_instance* instance) {
  return *static_cast<sdk::CoreAdapter<MsxFamily>::Instance*>(instance)->machine;
}

}  // namespace plena::cores::msx::test
