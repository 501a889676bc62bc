#pragma once
// The shared recording host and core instance, set up for the Spectrum core.
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "cores/spectrum/definition_fixture.hpp"
#include "sdk/plena_core.h"
#include "support/core_host.hpp"

namespace plena::cores::spectrum::test {

using SpectrumHost = plena::test::RecordingHost;

// One instance of the Spectrum core, created from the shipped definition unless one is given.
class SpectrumCore : public plena::test::CoreInstance {
 public:
  SpectrumCore(const char* id, SpectrumHost& host, const nlohmann::json& definition)
      : CoreInstance(*plena_core_entry_spectrum(), id, host, definition) {}
  SpectrumCore(const char* id, SpectrumHost& host) : SpectrumCore(id, host, shipped_definition(id)) {}
};

// A 16 KB ROM that disables interrupts and loops: enough to run frames without a real ROM.
inline std::vector<std::uint8_t> looping_rom() {
  std::vector<std::uint8_t> rom(0x4000, 0xFF);
  rom[0] = 0xF3;  // DI
  rom[1] = 0x18;  // JR -2
  rom[2] = 0xFE;
  return rom;
}

}  // namespace plena::cores::spectrum::test
