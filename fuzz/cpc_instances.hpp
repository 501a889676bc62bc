#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/embedded_data.hpp"
#include "defs/definition_catalogue.hpp"
#include "sdk/plena_core.h"

// CPC instances on synthetic ROMs for the fuzz targets.
namespace plena::fuzz {

// ROMs that only spin with interrupts on: enough for every model to run its frames.
inline std::vector<std::uint8_t> spinning_rom(std::size_t size) {
  std::vector<std::uint8_t> rom(size, 0x00);
  const std::uint8_t start[] = {0xFB, 0x18, 0xFE};  // EI; JR -2
  std::memcpy(rom.data(), start, sizeof start);
  rom[0x38] = 0xFB;  // EI; RET
  rom[0x39] = 0xC9;
  return rom;
}

inline bool cpc_host(void*, std::uint32_t request, void* payload) {
  static const std::vector<std::uint8_t> system = spinning_rom(0x8000);
  static const std::vector<std::uint8_t> disk = spinning_rom(0x4000);
  static const std::vector<std::uint8_t> cartridge = spinning_rom(0x20000);
  if (request != PLENA_HOST_ROM) return request == PLENA_HOST_PIXEL_FORMAT;
  auto& ask = *static_cast<plena_rom_request*>(payload);
  const std::string name = ask.name;
  const std::vector<std::uint8_t>& image = name == "cpcados.rom" ? disk : name == "plus_en.bin" ? cartridge : system;
  ask.data = image.data();
  ask.size = image.size();
  return true;
}

// A machine of the shipped definition, or null.
inline plena_instance* make_cpc(const char* id) {
  static const LoadedDefinitions catalogue = load_definition_catalogue(load_embedded_data_files().definitions);
  const MachineDefinition* definition = find_definition(catalogue.definitions, id);
  if (definition == nullptr) return nullptr;
  const std::string text = definition->document.dump();
  const plena_create_params params{id, text.c_str(), &cpc_host, nullptr};
  plena_instance* instance = nullptr;
  return plena_core_entry_cpc()->create(&params, &instance) == PLENA_STATUS_OK ? instance : nullptr;
}

inline constexpr const char* cpc_models[] = {"cpc-464", "cpc-6128", "cpc-6128-plus", "gx4000"};

// The names the content target gives its bytes: each kind of file the CPC takes, and none.
inline constexpr const char* cpc_content_names[] = {"f.cdt", "f.tzx", "f.dsk", "f.sna", "f.cpr", "f"};

}  // namespace plena::fuzz
