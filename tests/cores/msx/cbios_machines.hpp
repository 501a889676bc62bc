#pragma once
// Test-only machines on C-BIOS (Debian's cbios package), never shipped: the CF-3000 shape
// for MSX1 and the NMS 8250 shape without its disk drive for MSX2 and, with a V9958, MSX2+.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/core_host.hpp"
#include "support/shipped_definition.hpp"

namespace plena::cores::msx::test {

enum class Cbios { msx1, msx2, msx2plus };

inline const std::filesystem::path cbios_folder = "/usr/share/cbios";

inline std::vector<std::string> cbios_roms(Cbios kind) {
  switch (kind) {
    case Cbios::msx1: return {"cbios_main_msx1.rom", "cbios_logo_msx1.rom"};
    case Cbios::msx2: return {"cbios_main_msx2.rom", "cbios_logo_msx2.rom", "cbios_sub.rom"};
    default: return {"cbios_main_msx2+.rom", "cbios_logo_msx2+.rom", "cbios_sub.rom"};
  }
}

inline nlohmann::json rom_region(const char* slot, const char* start, const char* size, const std::string& name) {
  return {{"region", "rom"}, {"slot", slot}, {"start", start}, {"size", size}, {"source", "bios:" + name}};
}

// Slot 0 holds the main ROM at 0x0000 and the logo ROM at 0x8000, where C-BIOS looks for
// it; the MSX2 machines keep the sub-ROM in 3-0, which C-BIOS finds by its "CD" header,
// and the 128 KB mapper in 3-2.
inline nlohmann::json cbios_definition(Cbios kind) {
  const auto roms = cbios_roms(kind);
  if (kind == Cbios::msx1) {
    nlohmann::json document = plena::test::shipped_definition("msx-cf3000");
    document["memory"][0]["source"] = "bios:" + roms[0];
    document["memory"].insert(document["memory"].begin() + 1, rom_region("0", "0x8000", "0x4000", roms[1]));
    return document;
  }
  nlohmann::json document = plena::test::shipped_definition("msx-nms8250");
  document["memory"] = nlohmann::json::array({
      rom_region("0", "0x0000", "0x8000", roms[0]),
      rom_region("0", "0x8000", "0x4000", roms[1]),
      {{"region", "cartridge"}, {"slot", "1"}},
      {{"region", "cartridge"}, {"slot", "2"}},
      rom_region("3-0", "0x0000", "0x4000", roms[2]),
      {{"region", "mapper"}, {"slot", "3-2"}, {"size", "0x20000"}},
  });
  document["chips"] = nlohmann::json::array({
      {{"type", kind == Cbios::msx2 ? "v9938" : "v9958"}, {"params", {{"ports", 8}}}},
      {{"type", "ym2149"}, {"params", {{"clock_divider", 2}}}},
      {{"type", "i8255"}, {"params", {{"ports", 8}}}},
      {{"type", "rp5c01"}},
  });
  document["bios"] = nlohmann::json::array();
  document["media"].erase("disk");
  if (document.contains("boot")) document["boot"].erase("disk");
  nlohmann::json options = nlohmann::json::array();
  for (const auto& option : document["options"]) {
    if (option["id"] != "fast_load_disk") options.push_back(option);
  }
  document["options"] = options;
  return document;
}

// Serves the machine's C-BIOS images; false when the package is not installed.
inline bool add_cbios(plena::test::RecordingHost& host, Cbios kind) {
  for (const std::string& name : cbios_roms(kind)) {
    if (!host.add_rom_file(cbios_folder / name)) return false;
  }
  return true;
}

}  // namespace plena::cores::msx::test
