/*
 * Builds a new MSX machine for each input and feeds it one file. The first byte picks the machine,
 * the second the file name, the third goes to run_content, and the rest is the file. create points
 * the definition's first memory entry at a ROM held in Roms, whose callback serves it by name. The
 * definition catalogue and the C-BIOS bytes are read once and shared by later inputs.
 */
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

#include "data/embedded_data.hpp"
#include "defs/definition_catalogue.hpp"
#include "fuzz/content_media.hpp"
#include "sdk/plena_core.h"

extern "C" const plena_core_api* plena_core_entry_msx(void);

// Bytes under each extension and kind through load_content or media_insert of the CF-3000
// and the VG 8020, on C-BIOS when it is installed and on a DI; HALT stand-in otherwise,
// then frames, media_blocks and media_save: no crash, and every answer a known status.
namespace {

// Owns the ROM bytes. The callback hands out pointers into them, so an entry must not change or go
// away while the core may still read it.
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

constexpr std::array<const char*, 2> machines{"msx-cf3000", "msx-vg8020"};
constexpr std::array<const char*, 7> names{"a.cas", "a.tsx", "a.rom", "a.mx1", "a.mx2", "a.dsk", "a.bin"};

std::vector<std::uint8_t> cbios_main() {
  std::ifstream in(std::filesystem::path("/usr/share/cbios/cbios_main_msx1.rom"), std::ios::binary);
  return in ? std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}) : std::vector<std::uint8_t>{};
}

plena_instance* create(const char* id, Roms& roms) {
  static const plena::LoadedDefinitions catalogue =
      plena::load_definition_catalogue(plena::load_embedded_data_files().definitions);
  const plena::MachineDefinition* definition = plena::find_definition(catalogue.definitions, id);
  if (definition == nullptr) std::abort();
  // A copy, because the catalogue is shared between inputs and the memory source is changed below.
  nlohmann::json document = definition->document;
  static const std::vector<std::uint8_t> cbios = cbios_main();
  std::vector<std::uint8_t> image = cbios;
  // A missing file gives an empty vector, so it takes this path like any other size than 32 KB.
  if (image.size() != 0x8000) {
    image.assign(0x8000, 0xFF);
    image[0] = 0xF3;  // DI; HALT
    image[1] = 0x76;
  }
  document["memory"][0]["source"] = "bios:main.rom";
  // Stored before the core's create call, so the callback can already find it there.
  roms.images["main.rom"] = std::move(image);
  const std::string text = document.dump();
  const plena_create_params params{id, text.c_str(), &Roms::callback, &roms};
  plena_instance* instance = nullptr;
  if (plena_core_entry_msx()->create(&params, &instance) != PLENA_STATUS_OK) std::abort();
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const char* id = machines[data[0] % machines.size()];
  const char* name = names[data[1] % names.size()];
  const plena_core_api& api = *plena_core_entry_msx();
  // Its address becomes the callback's user pointer, so it has to outlive the instance's use.
  Roms roms;
  plena_instance* instance = create(id, roms);
  plena::fuzz::run_content(api, instance, name, data[2], {data + 3, size - 3}, 3);
  return 0;
}
