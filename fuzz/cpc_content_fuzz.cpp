#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "fuzz/content_media.hpp"
#include "fuzz/cpc_instances.hpp"

// The input's first byte picks the model, the second the file name (every kind of file the
// CPC takes), the third load_content or a unit's media_insert and the kind; the rest is the
// file. Then a frame and every unit's block list and save. The four machines are built
// once and emptied and given back their first state after each input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const plena_core_api& api = *plena_core_entry_cpc();
  static std::array<plena::fuzz::KeptInstance, std::size(plena::fuzz::cpc_models)> machines = [&api] {
    std::array<plena::fuzz::KeptInstance, std::size(plena::fuzz::cpc_models)> made;
    for (std::size_t i = 0; i < made.size(); ++i) made[i].keep(api, plena::fuzz::make_cpc(plena::fuzz::cpc_models[i]));
    return made;
  }();
  plena::fuzz::KeptInstance& machine = machines[data[0] % machines.size()];
  const char* name = plena::fuzz::cpc_content_names[data[1] % std::size(plena::fuzz::cpc_content_names)];
  plena::fuzz::use_content(api, machine.instance, name, data[2], {data + 3, size - 3}, 1);
  machine.restore(api);
  return 0;
}
