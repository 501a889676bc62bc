#pragma once
// A Spectrum core instance for the fuzz targets: a shipped definition, with every ROM it
// lists stood in by DI; HALT, answered from a table.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/embedded_data.hpp"
#include "defs/definition_catalogue.hpp"
#include "sdk/plena_core.h"

namespace plena::fuzz {

struct SpectrumRoms {
  std::map<std::string, std::vector<std::uint8_t>> images;

  static bool callback(void* user, std::uint32_t request, void* payload) {
    if (request == PLENA_HOST_PIXEL_FORMAT) return true;
    if (request != PLENA_HOST_ROM) return false;
    auto& ask = *static_cast<plena_rom_request*>(payload);
    const auto& images = static_cast<SpectrumRoms*>(user)->images;
    const auto found = images.find(ask.name);
    if (found == images.end()) return false;
    ask.data = found->second.data();
    ask.size = found->second.size();
    return true;
  }
};

inline const nlohmann::json& spectrum_definition(const char* id) {
  static const LoadedDefinitions catalogue = load_definition_catalogue(load_embedded_data_files().definitions);
  const MachineDefinition* definition = find_definition(catalogue.definitions, id);
  if (definition == nullptr) std::abort();
  return definition->document;
}

// Creates the machine, aborting when the core refuses it; the ROM table must outlive it.
inline plena_instance* create_spectrum(const char* id, const nlohmann::json& document, SpectrumRoms& roms) {
  for (const auto& entry : document["bios"]) {
    std::vector<std::uint8_t> image(entry["size"].get<std::size_t>(), 0xFF);
    image[0] = 0xF3;  // DI; HALT
    image[1] = 0x76;
    roms.images[entry["name"].get<std::string>()] = std::move(image);
  }
  const std::string text = document.dump();
  const plena_create_params params{id, text.c_str(), &SpectrumRoms::callback, &roms};
  plena_instance* instance = nullptr;
  if (plena_core_entry_spectrum()->create(&params, &instance) != PLENA_STATUS_OK) std::abort();
  return instance;
}

}  // namespace plena::fuzz
