#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/cpc_instances.hpp"

// Outside state bytes into a 464, a 6128 with drive B, a 6128 Plus and a GX4000: whatever
// load_state accepts runs 50 frames and is saved again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const plena_core_api& api = *plena_core_entry_cpc();
  for (const char* id : plena::fuzz::cpc_models) {
    plena_instance* instance = plena::fuzz::make_cpc(id);
    if (instance == nullptr) continue;
    if (api.load_state(instance, data, size) == PLENA_STATUS_OK) {
      for (int frame = 0; frame < 50; ++frame) api.run_frame(instance);
      std::size_t length = 0;
      api.state_size(instance, &length);
      std::vector<std::uint8_t> state(length);
      api.save_state(instance, state.data(), state.size(), &length);
    }
    api.destroy(instance);
  }
  return 0;
}
