#pragma once
// The machines whose states the state tests save and the state fuzz target loads: the
// C-BIOS MSX1 and MSX2 shapes and two shipped disk models, the PHC-70FD2 with its FM chip
// among them, each with a Konami SCC cartridge in slot 1 and an ASCII8 cartridge with 8 KB
// of save RAM in slot 2, so that a state saved by one loads into the other.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "cores/msx/cbios_machines.hpp"
#include "cores/msx/msx_machine.hpp"
#include "support/core_host.hpp"
#include "support/shipped_definition.hpp"

namespace plena::cores::msx::test {

enum class StateModel { msx1, msx2, nms8250, phc70fd2 };

inline const char* model_id(StateModel model) {
  switch (model) {
    case StateModel::msx1: return "msx-cf3000";
    case StateModel::msx2: return "msx-nms8250";
    case StateModel::nms8250: return "msx-nms8250";
    default: return "msx-phc70fd2";
  }
}

// A main ROM that waits with interrupts on, for a machine with nothing else to run.
inline std::vector<std::uint8_t> waiting_rom() { return {0xFB, 0x18, 0xFE}; }  // EI; JR $

// The model's definition, with its ROMs served to the host: C-BIOS when it is installed
// (else waiting ROMs) for the C-BIOS shapes; for the shipped models the program as the
// main ROM and every other ROM blank.
inline nlohmann::json state_definition(StateModel model, plena::test::RecordingHost& host,
                                       const std::vector<std::uint8_t>& program = waiting_rom()) {
  if (model == StateModel::msx1 || model == StateModel::msx2) {
    const Cbios kind = model == StateModel::msx1 ? Cbios::msx1 : Cbios::msx2;
    if (!add_cbios(host, kind)) {
      for (const std::string& name : cbios_roms(kind)) {
        std::vector<std::uint8_t> image(name.find("main") != std::string::npos ? 0x8000 : 0x4000, 0xFF);
        std::copy(program.begin(), program.begin() + std::min(program.size(), image.size()), image.begin());
        host.roms[name] = image;
      }
    }
    return cbios_definition(kind);
  }
  nlohmann::json document = plena::test::shipped_definition(model_id(model));
  bool first = true;
  for (const auto& rom : document["bios"]) {
    std::vector<std::uint8_t> image(rom["size"].get<std::size_t>(), 0xFF);
    if (first) std::copy(program.begin(), program.begin() + std::min(program.size(), image.size()), image.begin());
    host.roms[rom["name"].get<std::string>()] = image;
    first = false;
  }
  return document;
}

// The two cartridges, then a power-on as after inserting them; false when one is refused.
inline bool insert_state_cartridges(MsxMachine& machine) {
  for (const auto& [slot, kind] : {std::pair{0, MapperKind::konami_scc}, std::pair{1, MapperKind::ascii8_sram8}}) {
    const media::MsxRomIdentity identity{static_cast<std::uint8_t>(kind), 0x4000, true, false};
    if (!machine.load_cartridge(slot, std::vector<std::uint8_t>(0x20000, 0xC9), identity)) return false;
  }
  machine.power_on();
  return true;
}

}  // namespace plena::cores::msx::test
