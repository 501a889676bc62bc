#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "data/embedded_data.hpp"
#include "defs/definition_catalogue.hpp"
#include "sdk/plena_core.h"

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

struct Roms {
  std::map<std::string, std::vector<std::uint8_t>> images;
};

bool callback(void* user, std::uint32_t request, void* payload) {
  if (request == PLENA_HOST_PIXEL_FORMAT) return true;
  if (request != PLENA_HOST_ROM) return false;
  auto& ask = *static_cast<plena_rom_request*>(payload);
  const auto& images = static_cast<Roms*>(user)->images;
  const auto found = images.find(ask.name);
  if (found == images.end()) return false;
  ask.data = found->second.data();
  ask.size = found->second.size();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const plena::LoadedDefinitions catalogue =
      plena::load_definition_catalogue(plena::load_embedded_data_files().definitions);
  const plena_core_api& api = *plena_core_entry_spectrum();
  for (const Model& model : models) {
    const plena::MachineDefinition* definition = plena::find_definition(catalogue.definitions, model.id);
    if (definition == nullptr) std::abort();
    nlohmann::json document = definition->document;
    if (model.uspeech) {
      document["chips"].push_back(
          {{"type", "uspeech"}, {"params", {{"rom", "currah.rom"}, {"speech_rom", "sp0256a-al2.bin"}}}});
    }
    Roms roms;
    for (const auto& entry : document["bios"]) {
      std::vector<std::uint8_t> image(entry["size"].get<std::size_t>(), 0xFF);
      image[0] = 0xF3;  // DI; HALT
      image[1] = 0x76;
      roms.images[entry["name"].get<std::string>()] = std::move(image);
    }
    const std::string text = document.dump();
    const plena_create_params params{model.id, text.c_str(), &callback, &roms};
    plena_instance* instance = nullptr;
    if (api.create(&params, &instance) != PLENA_STATUS_OK) std::abort();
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
