#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/spectrum_core_host.hpp"

// Outside state bytes into a 48K, a 128K with the uSpeech, a +3 and a Pentagon built on
// synthetic ROMs: a refusal must be state_incompatible, and whatever is accepted is bounded
// by the after-load step, then runs frames, lists its media and saves again.
namespace {

struct Model {
  const char* id;
  bool uspeech;
};

constexpr std::array<Model, 4> models{{{"zx-spectrum-48k", false},
                                       {"zx-spectrum-128k", true},
                                       {"zx-spectrum-plus3", false},
                                       {"pentagon-128k", false}}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const plena_core_api& api = *plena_core_entry_spectrum();
  for (const Model& model : models) {
    nlohmann::json document = plena::fuzz::spectrum_definition(model.id);
    if (model.uspeech) {
      document["chips"].push_back(
          {{"type", "uspeech"}, {"params", {{"rom", "currah.rom"}, {"speech_rom", "sp0256a-al2.bin"}}}});
    }
    plena::fuzz::SpectrumRoms roms;
    plena_instance* instance = plena::fuzz::create_spectrum(model.id, document, roms);
    const plena_status status = api.load_state(instance, data, size);
    if (status != PLENA_STATUS_OK && status != PLENA_STATUS_STATE_INCOMPATIBLE) std::abort();
    for (int frame = 0; frame < 2; ++frame) api.run_frame(instance);
    std::uint32_t count = 0;
    api.media_list(instance, nullptr, &count);
    std::size_t length = 0;
    api.save_state(instance, nullptr, 0, &length);
    std::vector<std::uint8_t> state(length);
    if (api.save_state(instance, state.data(), state.size(), &length) != PLENA_STATUS_OK) std::abort();
    api.destroy(instance);
  }
  return 0;
}
