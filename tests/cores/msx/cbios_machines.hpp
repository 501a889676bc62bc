#pragma once
// Test-only machines on C-BIOS (Debian's cbios package), never shipped: the CF-3000 shape
// for MSX1 and the NMS 8250 shape without its disk drive for MSX2 and, with a V9958, MSX2+.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/core_host.hpp"
#include "support/forged_crc.hpp"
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

// The shipped models, each of which C-BIOS can stand in for.
inline const std::vector<const char*> msx_models = {"msx-cf3000", "msx-vg8020", "msx-nms8250", "msx-mlg30-2",
                                                    "msx-phc70fd2"};

// The image C-BIOS offers in place of ROM `index` of a shipped model's "bios" list: the
// main ROM of the model's generation and keyboard first, the sub-ROM second on an MSX2
// or MSX2+, every other ROM (disk, kanji, music) blank; empty when cbios is not installed.
inline std::vector<std::uint8_t> cbios_stand_in(const nlohmann::json& definition, std::size_t index) {
  std::string generation = "msx1";
  for (const auto& chip : definition["chips"]) {
    if (chip["type"] == "v9938") generation = "msx2";
    if (chip["type"] == "v9958") generation = "msx2+";
  }
  const bool japanese = definition["input"]["keyboard"] == "msx-jp";
  std::filesystem::path file;
  if (index == 0) file = cbios_folder / ("cbios_main_" + generation + (japanese ? "_jp" : "") + ".rom");
  if (index == 1 && generation != "msx1") file = cbios_folder / "cbios_sub.rom";
  const std::size_t size = definition["bios"][index]["size"].get<std::size_t>();
  std::vector<std::uint8_t> image(size, 0xFF);
  if (!file.empty()) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    in.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(size));
  }
  return image;
}

// Serves a shipped model's ROMs from C-BIOS by their names; false when cbios is not installed.
inline bool add_cbios_stand_ins(plena::test::RecordingHost& host, const nlohmann::json& definition) {
  for (std::size_t index = 0; index < definition["bios"].size(); ++index) {
    std::vector<std::uint8_t> image = cbios_stand_in(definition, index);
    if (image.empty()) return false;
    host.roms[definition["bios"][index]["name"].get<std::string>()] = std::move(image);
  }
  return true;
}

// Writes a shipped model's ROMs from C-BIOS into a bios folder under their names, each with
// its last four bytes (C-BIOS's padding) made to give the CRC-32 the definition names, so
// that the program takes them for the model's own; false when cbios is not installed.
inline bool write_cbios_stand_ins(const std::filesystem::path& folder, const nlohmann::json& definition) {
  std::filesystem::create_directories(folder);
  for (std::size_t index = 0; index < definition["bios"].size(); ++index) {
    const nlohmann::json& entry = definition["bios"][index];
    std::vector<std::uint8_t> image = cbios_stand_in(definition, index);
    if (image.size() < 4) return false;
    image.resize(image.size() - 4);
    image = plena::test::with_crc(std::move(image), std::stoul(entry["crc32"].get<std::string>(), nullptr, 16));
    std::ofstream out(folder / entry["name"].get<std::string>(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!out) return false;
  }
  return true;
}

// Serves the machine's C-BIOS images; false when the package is not installed.
inline bool add_cbios(plena::test::RecordingHost& host, Cbios kind) {
  for (const std::string& name : cbios_roms(kind)) {
    if (!host.add_rom_file(cbios_folder / name)) return false;
  }
  return true;
}

}  // namespace plena::cores::msx::test
