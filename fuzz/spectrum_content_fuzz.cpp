#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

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
  const std::uint32_t kind = data[2] % 6;
  const std::uint32_t unit = (data[2] / 6) % 5;  // 0 load_content, else media_insert of unit - 1
  const plena_core_api& api = *plena_core_entry_spectrum();
  plena::fuzz::SpectrumRoms roms;
  plena_instance* instance = plena::fuzz::create_spectrum(id, plena::fuzz::spectrum_definition(id), roms);
  const plena_content content{static_cast<plena_media_kind>(kind), name, data + 3, size - 3, nullptr};
  const plena_status status =
      unit == 0 ? api.load_content(instance, &content) : api.media_insert(instance, unit - 1, &content);
  if (status > PLENA_STATUS_WRONG_MACHINE) std::abort();
  for (int frame = 0; frame < 2; ++frame) api.run_frame(instance);
  std::uint32_t count = 0;
  api.media_list(instance, nullptr, &count);
  for (std::uint32_t u = 0; u < count; ++u) {
    std::size_t length = 0;
    api.media_blocks(instance, u, nullptr, &length);
    std::string blocks(length, '\0');
    api.media_blocks(instance, u, blocks.data(), &length);
    std::size_t saved = 0;
    api.media_save(instance, u, nullptr, &saved);
    std::vector<std::uint8_t> file(saved);
    api.media_save(instance, u, file.data(), &saved);
  }
  api.destroy(instance);
  return 0;
}
