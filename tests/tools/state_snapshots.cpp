// Writes, for every shipped machine, the state it saves after a number of frames and the
// state it saves again after loading that one and running on, into a folder: two builds'
// folders compare byte for byte where their state layouts agree. Real ROMs come from the
// test data folder (matched by CRC-32), the MSX models boot on C-BIOS.
//
//   state_snapshots <output folder> [frames]
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/embedded_data.hpp"
#include "defs/definition_catalogue.hpp"
#include "sdk/plena_core.h"
#include "support/core_host.hpp"
#include "support/testdata.hpp"
#include "util/crc32.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

const plena_core_api* core_for(const std::string& id) {
  if (id == "test") return plena_core_entry_test();
  if (id == "sinclair-spectrum") return plena_core_entry_spectrum();
  if (id == "zx81-ace") return plena_core_entry_zx81_ace();
  if (id == "amstrad-cpc") return plena_core_entry_cpc();
  if (id == "msx") return plena_core_entry_msx();
  return nullptr;
}

// C-BIOS in place of an MSX model's ROMs: the main ROM and the sub-ROM where the model has
// them, every other ROM blank.
Bytes cbios_image(const std::string& model, std::size_t index, std::size_t size) {
  const bool msx1 = model == "msx-cf3000" || model == "msx-vg8020";
  Bytes image;
  if (index == 0) {
    image = read_file(msx1 ? "/usr/share/cbios/cbios_main_msx1.rom" : "/usr/share/cbios/cbios_main_msx2.rom");
  } else if (index == 1 && !msx1) {
    image = read_file("/usr/share/cbios/cbios_sub.rom");
  }
  image.resize(size, 0xFF);
  return image;
}

bool save(const plena_core_api& api, plena_instance* instance, const std::filesystem::path& path, Bytes& out) {
  std::size_t size = 0;
  if (api.state_size(instance, &size) != PLENA_STATUS_OK) return false;
  out.assign(size, 0);
  std::size_t length = 0;
  if (api.save_state(instance, out.data(), out.size(), &length) != PLENA_STATUS_OK) return false;
  out.resize(length);
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "uso: state_snapshots <carpeta> [cuadros]\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const int frames = argc > 2 ? std::stoi(argv[2]) : 150;
  std::filesystem::create_directories(folder);
  std::map<std::uint32_t, Bytes> roms_by_crc;
  if (const auto roms = plena::test::testdata_file("roms")) {
    for (const auto& entry : std::filesystem::directory_iterator(*roms)) {
      Bytes bytes = read_file(entry.path());
      roms_by_crc[plena::crc32_of(bytes)] = std::move(bytes);
    }
  }
  const plena::LoadedDefinitions catalogue =
      plena::load_definition_catalogue(plena::load_embedded_data_files().definitions);
  int failures = 0;
  for (const plena::MachineDefinition& definition : catalogue.definitions) {
    const nlohmann::json& document = definition.document;
    const std::string id = document["id"].get<std::string>();
    const plena_core_api* api = core_for(document["core"].get<std::string>());
    plena::test::RecordingHost host;
    std::size_t index = 0;
    for (const auto& rom : document.value("bios", nlohmann::json::array())) {
      const auto size = rom["size"].get<std::size_t>();
      const std::string name = rom["name"].get<std::string>();
      if (document["core"] == "msx") {
        host.roms[name] = cbios_image(id, index, size);
      } else if (const auto found = roms_by_crc.find(std::stoul(rom["crc32"].get<std::string>(), nullptr, 16));
                 found != roms_by_crc.end()) {
        host.roms[name] = found->second;
      }
      ++index;
    }
    plena::test::CoreInstance instance(*api, id.c_str(), host, document);
    if (instance.status() != PLENA_STATUS_OK) {
      std::fprintf(stderr, "%s: no arranca: %s\n", id.c_str(), instance.error().c_str());
      ++failures;
      continue;
    }
    instance.run_frames(frames);
    Bytes first;
    Bytes second;
    bool ok = save(*api, instance.get(), folder / (id + ".state"), first);
    ok = ok && api->load_state(instance.get(), first.data(), first.size()) == PLENA_STATUS_OK;
    instance.run_frames(10);
    ok = ok && save(*api, instance.get(), folder / (id + ".reloaded.state"), second);
    std::printf("%-22s %s %zu bytes, crc %08x / %08x\n", id.c_str(), ok ? "ok" : "FALLO", first.size(),
                plena::crc32_of(first), plena::crc32_of(second));
    if (!ok) ++failures;
  }
  return failures == 0 ? 0 : 1;
}
