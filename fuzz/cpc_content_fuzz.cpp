#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/cpc_instances.hpp"

// The input as every file kind the CPC takes, through load_content and through
// media_insert into each unit, on each model; then a few frames, the tape's block list and
// every unit's save.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const plena_core_api& api = *plena_core_entry_cpc();
  const char* names[] = {"f.cdt", "f.tzx", "f.dsk", "f.sna", "f.cpr", "f"};
  for (const char* id : plena::fuzz::cpc_models) {
    plena_instance* instance = plena::fuzz::make_cpc(id);
    if (instance == nullptr) continue;
    for (const char* name : names) {
      const plena_content content{PLENA_MEDIA_NONE, name, data, size, nullptr};
      api.load_content(instance, &content);
      for (std::uint32_t unit = 0; unit < 4; ++unit) api.media_insert(instance, unit, &content);
    }
    for (int frame = 0; frame < 3; ++frame) api.run_frame(instance);
    std::size_t length = 0;
    api.media_blocks(instance, 0, nullptr, &length);
    std::string blocks(length, '\0');
    api.media_blocks(instance, 0, blocks.data(), &length);
    for (std::uint32_t unit = 0; unit < 4; ++unit) {
      length = 0;
      api.media_save(instance, unit, nullptr, &length);
      std::vector<std::uint8_t> saved(length);
      api.media_save(instance, unit, saved.data(), &length);
    }
    api.destroy(instance);
  }
  return 0;
}
