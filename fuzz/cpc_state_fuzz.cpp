#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "cores/cpc/cpc_family.hpp"
#include "fuzz/content_media.hpp"
#include "fuzz/cpc_instances.hpp"
#include "sdk/core_adapter.hpp"

// Outside state bytes into one of a 464, a 6128 with drive B, a 6128 Plus and a GX4000,
// the one whose state is nearest in size: a refusal must be state_incompatible; whatever
// load_state accepts runs a frame, no longer than the longest frame allows, and is saved
// again. The machines are built once: a refused state leaves a machine as it was, and an
// accepted one is followed by empty units and the state the machine had when built.
namespace {

namespace cpc = plena::cores::cpc;
using plena::fuzz::KeptInstance;

std::array<KeptInstance, std::size(plena::fuzz::cpc_models)>& kept() {
  static std::array<KeptInstance, std::size(plena::fuzz::cpc_models)> machines = [] {
    std::array<KeptInstance, std::size(plena::fuzz::cpc_models)> made;
    for (std::size_t i = 0; i < made.size(); ++i) {
      made[i].keep(*plena_core_entry_cpc(), plena::fuzz::make_cpc(plena::fuzz::cpc_models[i]));
    }
    return made;
  }();
  return machines;
}

const cpc::CpcMachine& machine_of(plena_instance* instance) {
  return *static_cast<plena::sdk::CoreAdapter<cpc::CpcFamily>::Instance*>(instance)->machine->machine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const plena_core_api& api = *plena_core_entry_cpc();
  KeptInstance& kept_machine = plena::fuzz::nearest_in_size(kept(), size);
  plena_instance* instance = kept_machine.instance;
  const plena_status status = api.load_state(instance, data, size);
  if (status == PLENA_STATUS_STATE_INCOMPATIBLE) return 0;
  if (status != PLENA_STATUS_OK) std::abort();
  const cpc::CpcMachine& machine = machine_of(instance);
  const std::uint64_t before = machine.cpu.tstates;
  api.run_frame(instance);
  if (machine.cpu.tstates - before > 2 * cpc::longest_frame) std::abort();
  plena::fuzz::save_into(api, instance, kept_machine.scratch);
  // What the firmware's write trap records stays with the tape deck, not in the state.
  kept_machine.restore(api);
  return 0;
}
