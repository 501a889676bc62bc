#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "cores/cpc/cpc_family.hpp"
#include "fuzz/cpc_instances.hpp"
#include "sdk/core_adapter.hpp"

// Outside state bytes into a 464, a 6128 with drive B, a 6128 Plus and a GX4000: a refusal
// must be state_incompatible; whatever load_state accepts runs three frames, none longer
// than the longest frame allows, and is saved again. The machines are built once: a refused
// state leaves a machine as it was, and an accepted one is followed by the state the machine
// had when built.
namespace {

namespace cpc = plena::cores::cpc;

struct Kept {
  plena_instance* instance = nullptr;
  std::vector<std::uint8_t> fresh;
};

std::vector<std::uint8_t> saved(plena_instance* instance) {
  const plena_core_api& api = *plena_core_entry_cpc();
  std::size_t length = 0;
  api.state_size(instance, &length);
  std::vector<std::uint8_t> state(length);
  if (api.save_state(instance, state.data(), state.size(), &length) != PLENA_STATUS_OK) std::abort();
  return state;
}

std::array<Kept, std::size(plena::fuzz::cpc_models)>& kept() {
  static std::array<Kept, std::size(plena::fuzz::cpc_models)> machines = [] {
    std::array<Kept, std::size(plena::fuzz::cpc_models)> made;
    for (std::size_t i = 0; i < made.size(); ++i) {
      made[i].instance = plena::fuzz::make_cpc(plena::fuzz::cpc_models[i]);
      if (made[i].instance == nullptr) std::abort();
      made[i].fresh = saved(made[i].instance);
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
  for (Kept& kept_machine : kept()) {
    plena_instance* instance = kept_machine.instance;
    const plena_status status = api.load_state(instance, data, size);
    if (status == PLENA_STATUS_STATE_INCOMPATIBLE) continue;
    if (status != PLENA_STATUS_OK) std::abort();
    const cpc::CpcMachine& machine = machine_of(instance);
    for (int frame = 0; frame < 3; ++frame) {
      const std::uint64_t before = machine.cpu.tstates;
      api.run_frame(instance);
      if (machine.cpu.tstates - before > 2 * cpc::longest_frame) std::abort();
    }
    (void)saved(instance);
    if (api.load_state(instance, kept_machine.fresh.data(), kept_machine.fresh.size()) != PLENA_STATUS_OK) {
      std::abort();
    }
  }
  return 0;
}
