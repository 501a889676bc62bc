#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "cores/cpc/cpc_family.hpp"
#include "sdk/core_adapter.hpp"
#include "support/core_host.hpp"
#include "support/shipped_definition.hpp"
#include "support/testdata.hpp"

namespace plena::cores::cpc::test {

using plena::test::CoreInstance;
using plena::test::RecordingHost;

inline const plena_core_api& api() { return *plena_core_entry_cpc(); }

// The instance's own object behind the operation table.
inline CpcCoreMachine& core_of(const CoreInstance& instance) {
  return *static_cast<sdk::CoreAdapter<CpcFamily>::Instance*>(instance.get())->machine;
}

// The ROMs a model needs, from the shared test data; false when one is absent.
inline bool add_real_roms(RecordingHost& host, const std::string& machine) {
  const auto add = [&](const char* name) {
    const auto path = plena::test::testdata_file(std::string("roms/") + name);
    return path && host.add_rom_file(*path);
  };
  if (machine == "cpc-464") return add("cpc464.rom");
  if (machine == "cpc-6128") return add("cpc6128.rom") && add("cpcados.rom");
  if (machine == "cpc-464-plus" || machine == "cpc-6128-plus") return add("plus_en.bin");
  return true;
}

// A RIFF "AMS!" cartridge of whole banks, bank n filled with `fill(n)`.
inline std::vector<std::uint8_t> cpr_file(const std::vector<std::vector<std::uint8_t>>& banks) {
  std::vector<std::uint8_t> file{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'M', 'S', '!'};
  for (std::size_t n = 0; n < banks.size(); ++n) {
    const std::string id = "cb" + std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
    file.insert(file.end(), id.begin(), id.end());
    const auto size = static_cast<std::uint32_t>(banks[n].size());
    for (int b = 0; b < 4; ++b) file.push_back(static_cast<std::uint8_t>(size >> (8 * b)));
    file.insert(file.end(), banks[n].begin(), banks[n].end());
    if (size % 2 != 0) file.push_back(0);
  }
  const auto riff = static_cast<std::uint32_t>(file.size() - 8);
  for (int b = 0; b < 4; ++b) file[4 + b] = static_cast<std::uint8_t>(riff >> (8 * b));
  return file;
}

// A .sna header of the version with the machine byte and RAM, no chunks.
inline std::vector<std::uint8_t> sna_file(std::uint8_t version, std::uint8_t machine, std::size_t ram_kb) {
  std::vector<std::uint8_t> file(256, 0);
  const std::string magic = "MV - SNA";
  std::copy(magic.begin(), magic.end(), file.begin());
  file[0x10] = version;
  file[0x6B] = static_cast<std::uint8_t>(ram_kb);
  file[0x6C] = static_cast<std::uint8_t>(ram_kb >> 8);
  file[0x6D] = machine;
  file.resize(256 + ram_kb * 1024, 0);
  return file;
}

}  // namespace plena::cores::cpc::test
