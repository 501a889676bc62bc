#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/embedded_data.hpp"
#include "defs/definition_catalogue.hpp"
#include "sdk/plena_core.h"

namespace {

// ROMs that only spin with interrupts on: enough for every model to run its frames.
std::vector<std::uint8_t> spinning_rom(std::size_t size) {
  std::vector<std::uint8_t> rom(size, 0x00);
  const std::uint8_t start[] = {0xFB, 0x18, 0xFE};  // EI; JR -2
  std::memcpy(rom.data(), start, sizeof start);
  rom[0x38] = 0xFB;  // EI; RET
  rom[0x39] = 0xC9;
  return rom;
}

bool host(void*, std::uint32_t request, void* payload) {
  static const std::vector<std::uint8_t> system = spinning_rom(0x8000);
  static const std::vector<std::uint8_t> disk = spinning_rom(0x4000);
  static const std::vector<std::uint8_t> cartridge = spinning_rom(0x20000);
  if (request != PLENA_HOST_ROM) return request == PLENA_HOST_PIXEL_FORMAT;
  auto& ask = *static_cast<plena_rom_request*>(payload);
  const std::string name = ask.name;
  const std::vector<std::uint8_t>& image =
      name == "cpcados.rom" ? disk : name == "plus_en.bin" ? cartridge : system;
  ask.data = image.data();
  ask.size = image.size();
  return true;
}

}  // namespace

// Outside state bytes into a 464, a 6128 with drive B, a 6128 Plus and a GX4000: whatever
// load_state accepts runs 50 frames and is saved again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const plena::LoadedDefinitions catalogue =
      plena::load_definition_catalogue(plena::load_embedded_data_files().definitions);
  const plena_core_api& api = *plena_core_entry_cpc();
  for (const char* id : {"cpc-464", "cpc-6128", "cpc-6128-plus", "gx4000"}) {
    const plena::MachineDefinition* definition = plena::find_definition(catalogue.definitions, id);
    if (definition == nullptr) continue;
    const std::string text = definition->document.dump();
    const plena_create_params params{id, text.c_str(), &host, nullptr};
    plena_instance* instance = nullptr;
    if (api.create(&params, &instance) != PLENA_STATUS_OK) continue;
    if (api.load_state(instance, data, size) == PLENA_STATUS_OK) {
      for (int frame = 0; frame < 50; ++frame) api.run_frame(instance);
      std::size_t length = 0;
      api.state_size(instance, &length);
      std::vector<std::uint8_t> state(length);
      api.save_state(instance, state.data(), state.size(), &length);
    }
    api.destroy(instance);
  }
  return 0;
}
