#pragma once
// The shared recording host and core instance, set up for the Spectrum core.
#include <cstdint>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "cores/spectrum/definition_fixture.hpp"
#include "cores/spectrum/spectrum_family.hpp"
#include "sdk/core_adapter.hpp"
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
  // The core's own object behind the table, for what the operations do not show.
  SpectrumCoreMachine& machine() const {
    return *static_cast<sdk::CoreAdapter<SpectrumFamily>::Instance*>(get())->machine;
  }
};

// A 16 KB ROM that disables interrupts and loops: enough to run frames without a real ROM.
inline std::vector<std::uint8_t> looping_rom() {
  std::vector<std::uint8_t> rom(0x4000, 0xFF);
  rom[0] = 0xF3;  // DI
  rom[1] = 0x18;  // JR -2
  rom[2] = 0xFE;
  return rom;
}

// Every ROM a shipped model lists, each a looping ROM repeated to the listed size.
inline void add_synthetic_roms(SpectrumHost& host, std::string_view id) {
  const std::vector<std::uint8_t> rom = looping_rom();
  for (const auto& entry : shipped_definition(id)["bios"]) {
    std::vector<std::uint8_t> image(entry["size"].get<std::size_t>());
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = rom[i % rom.size()];
    host.roms[entry["name"].get<std::string>()] = std::move(image);
  }
}

// A model with synthetic ROMs, running under its own recording host.
struct SyntheticMachine {
  SpectrumHost host;
  std::unique_ptr<SpectrumCore> core;
  explicit SyntheticMachine(const char* id) {
    add_synthetic_roms(host, id);
    core = std::make_unique<SpectrumCore>(id, host);
  }
  const plena_core_api& api() const { return core->api(); }
  plena_instance* get() const { return core->get(); }
};

}  // namespace plena::cores::spectrum::test
