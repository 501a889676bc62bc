#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/content_media.hpp"
#include "fuzz/spectrum_core_host.hpp"

// Outside state bytes into one of a 48K, a 128K with the uSpeech, a +3 and a Pentagon built
// on synthetic ROMs, the one whose state is nearest in size: a refusal must be
// state_incompatible, and whatever is accepted is bounded by the after-load step, then runs
// two frames, lists its media and saves again. The machines are built once: a refused state
// leaves a machine as it was, and an accepted one is followed by empty units and the state
// the machine had when built.
namespace {

struct Model {
  const char* id;
  bool uspeech;
};

constexpr std::array<Model, 4> models{
    {{"zx-spectrum-48k", false}, {"zx-spectrum-128k", true}, {"zx-spectrum-plus3", false}, {"pentagon-128k", false}}};

struct Fitted : plena::fuzz::KeptInstance {
  plena::fuzz::SpectrumRoms roms;
};

std::array<Fitted, models.size()>& fitted() {
  static std::array<Fitted, models.size()> machines = [] {
    std::array<Fitted, models.size()> made;
    for (std::size_t i = 0; i < models.size(); ++i) {
      nlohmann::json document = plena::fuzz::spectrum_definition(models[i].id);
      if (models[i].uspeech) {
        document["chips"].push_back(
            {{"type", "uspeech"}, {"params", {{"rom", "currah.rom"}, {"speech_rom", "sp0256a-al2.bin"}}}});
      }
      made[i].keep(*plena_core_entry_spectrum(), plena::fuzz::create_spectrum(models[i].id, document, made[i].roms));
    }
    return made;
  }();
  return machines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const plena_core_api& api = *plena_core_entry_spectrum();
  Fitted& machine = plena::fuzz::nearest_in_size(fitted(), size);
  plena_instance* instance = machine.instance;
  const plena_status status = api.load_state(instance, data, size);
  // A refused state leaves the machine as it was built, with nothing to run or undo.
  if (status == PLENA_STATUS_STATE_INCOMPATIBLE) return 0;
  if (status != PLENA_STATUS_OK) std::abort();
  for (int frame = 0; frame < 2; ++frame) api.run_frame(instance);
  std::uint32_t count = 0;
  api.media_list(instance, nullptr, &count);
  plena::fuzz::save_into(api, instance, machine.scratch);
  machine.restore(api);
  return 0;
}
