#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/content_media.hpp"
#include "fuzz/spectrum_core_host.hpp"

// Bytes under each extension and kind through load_content or media_insert of a 48K, a
// 128K, a +3 and a Pentagon with synthetic ROMs, then frames, media_blocks and media_save:
// no crash, and every answer a known status.
namespace {

constexpr std::array<const char*, 4> machines{"zx-spectrum-48k", "zx-spectrum-128k", "zx-spectrum-plus3",
                                              "pentagon-128k"};
constexpr std::array<const char*, 12> names{"a.tap", "a.tzx", "a.cdt", "a.p",   "a.sna", "a.z80",
                                            "a.szx", "a.dsk", "a.trd", "a.scl", "a.rom", "a.csw"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const char* id = machines[data[0] % machines.size()];
  const char* name = names[data[1] % names.size()];
  const plena_core_api& api = *plena_core_entry_spectrum();
  plena::fuzz::SpectrumRoms roms;
  plena_instance* instance = plena::fuzz::create_spectrum(id, plena::fuzz::spectrum_definition(id), roms);
  plena::fuzz::run_content(api, instance, name, data[2], {data + 3, size - 3}, 2);
  return 0;
}
