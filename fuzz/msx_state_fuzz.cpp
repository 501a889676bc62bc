#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cores/msx/msx_family.hpp"
#include "data/embedded_data.hpp"
#include "defs/definition_catalogue.hpp"
#include "sdk/core_adapter.hpp"
#include "sdk/plena_core.h"

extern "C" const plena_core_api* plena_core_entry_msx(void);

// Outside state bytes into an MSX1 and an MSX2 machine built from the shipped definitions
// (C-BIOS when it is installed, a waiting ROM otherwise), each holding a Konami SCC
// cartridge and an ASCII8 cartridge with 8 KB of save RAM: whatever load_state accepts runs
// three frames, each within two frames of CPU cycles, lists its media and is saved again.
namespace {

using plena::cores::msx::MsxCoreMachine;
using plena::cores::msx::MsxFamily;

struct Roms {
  std::map<std::string, std::vector<std::uint8_t>> images;

  static bool callback(void* user, std::uint32_t request, void* payload) {
    if (request == PLENA_HOST_PIXEL_FORMAT) return true;
    if (request != PLENA_HOST_ROM) return false;
    auto& ask = *static_cast<plena_rom_request*>(payload);
    const auto& images = static_cast<Roms*>(user)->images;
    const auto found = images.find(ask.name);
    if (found == images.end()) return false;
    ask.data = found->second.data();
    ask.size = found->second.size();
    return true;
  }
};

std::vector<std::uint8_t> file_or_waiting(const char* name, std::size_t size) {
  std::ifstream in(std::filesystem::path("/usr/share/cbios") / name, std::ios::binary);
  std::vector<std::uint8_t> image;
  if (in) image.assign(std::istreambuf_iterator<char>(in), {});
  if (image.size() != size) {
    image.assign(size, 0xFF);
    image[0] = 0xFB;  // EI; JR $
    image[1] = 0x18;
    image[2] = 0xFE;
  }
  return image;
}

nlohmann::json shipped(const char* id) {
  static const plena::LoadedDefinitions catalogue =
      plena::load_definition_catalogue(plena::load_embedded_data_files().definitions);
  const plena::MachineDefinition* definition = plena::find_definition(catalogue.definitions, id);
  if (definition == nullptr) std::abort();
  return definition->document;
}

nlohmann::json rom(const char* slot, const char* start, const char* size, const char* name) {
  return {{"region", "rom"}, {"slot", slot}, {"start", start}, {"size", size}, {"source", std::string("bios:") + name}};
}

// The CF-3000 as shipped on the MSX1 system ROM; the NMS 8250's chips and memory on the
// MSX2 ROMs, without its drive.
nlohmann::json definition(bool msx2, Roms& roms) {
  if (!msx2) {
    nlohmann::json document = shipped("msx-cf3000");
    document["memory"][0]["source"] = "bios:main1.rom";
    roms.images["main1.rom"] = file_or_waiting("cbios_main_msx1.rom", 0x8000);
    return document;
  }
  nlohmann::json document = shipped("msx-nms8250");
  document["memory"] = nlohmann::json::array({
      rom("0", "0x0000", "0x8000", "main2.rom"),
      {{"region", "cartridge"}, {"slot", "1"}},
      {{"region", "cartridge"}, {"slot", "2"}},
      rom("3-0", "0x0000", "0x4000", "sub.rom"),
      {{"region", "mapper"}, {"slot", "3-2"}, {"size", "0x20000"}},
  });
  nlohmann::json chips = nlohmann::json::array();
  for (const auto& chip : document["chips"]) {
    if (chip["type"] != "wd2793") chips.push_back(chip);
  }
  document["chips"] = chips;
  document["bios"] = nlohmann::json::array();
  document["media"].erase("disk");
  if (document.contains("boot")) document["boot"].erase("disk");
  nlohmann::json options = nlohmann::json::array();
  for (const auto& option : document["options"]) {
    if (option["id"] != "fast_load_disk") options.push_back(option);
  }
  document["options"] = options;
  roms.images["main2.rom"] = file_or_waiting("cbios_main_msx2.rom", 0x8000);
  roms.images["sub.rom"] = file_or_waiting("cbios_sub.rom", 0x4000);
  return document;
}

MsxCoreMachine& core_of(plena_instance* instance) {
  return *static_cast<plena::sdk::CoreAdapter<MsxFamily>::Instance*>(instance)->machine;
}

plena_instance* create(bool msx2, Roms& roms) {
  const std::string text = definition(msx2, roms).dump();
  const plena_create_params params{msx2 ? "msx-nms8250" : "msx-cf3000", text.c_str(), &Roms::callback, &roms};
  plena_instance* instance = nullptr;
  if (plena_core_entry_msx()->create(&params, &instance) != PLENA_STATUS_OK) std::abort();
  plena::cores::msx::MsxMachine& machine = *core_of(instance).machine;
  using Kind = plena::cores::msx::MapperKind;
  for (const auto& [slot, kind] : {std::pair{0, Kind::konami_scc}, std::pair{1, Kind::ascii8_sram8}}) {
    const plena::media::MsxRomIdentity identity{static_cast<std::uint8_t>(kind), 0x4000, true, false};
    if (!machine.load_cartridge(slot, std::vector<std::uint8_t>(0x20000, 0xC9), identity)) std::abort();
  }
  machine.power_on();
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const plena_core_api& api = *plena_core_entry_msx();
  for (bool msx2 : {false, true}) {
    Roms roms;
    plena_instance* instance = create(msx2, roms);
    if (api.load_state(instance, data, size) == PLENA_STATUS_OK) {
      const plena::cores::msx::MsxMachine& machine = *core_of(instance).machine;
      for (int frame = 0; frame < 3; ++frame) {
        const std::uint64_t before = machine.cpu.tstates;
        api.run_frame(instance);
        if (machine.cpu.tstates - before > 2 * 313 * 228) std::abort();
      }
      std::uint32_t count = 0;
      api.media_list(instance, nullptr, &count);
      std::size_t length = 0;
      api.state_size(instance, &length);
      std::vector<std::uint8_t> state(length);
      if (api.save_state(instance, state.data(), state.size(), &length) != PLENA_STATUS_OK) std::abort();
    }
    api.destroy(instance);
  }
  return 0;
}
