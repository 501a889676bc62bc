#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "cores/msx/msx_family.hpp"
#include "cores/msx/state_machines.hpp"
#include "fuzz/content_media.hpp"
#include "sdk/core_adapter.hpp"
#include "support/core_host.hpp"

extern "C" const plena_core_api* plena_core_entry_msx(void);

// Outside state bytes into the state tests' machines: the C-BIOS MSX1 and MSX2 shapes (a
// waiting ROM without C-BIOS), the NMS 8250 with its WD2793 and the PHC-70FD2 with its
// TC8566AF and FM chip (waiting ROMs), each holding a Konami SCC cartridge and an ASCII8
// cartridge with 8 KB of save RAM; an input goes to the machine whose state is nearest in
// size. A refusal must be state_incompatible; whatever load_state accepts runs a frame,
// within two frames of CPU cycles, lists its media and is saved again. The machines are
// built once: a refused state leaves a machine as it was, and an accepted one is followed
// by its units as built and the state the machine had when built.
namespace {

namespace msx = plena::cores::msx;
using msx::test::StateModel;

constexpr std::array<StateModel, 4> models{StateModel::msx1, StateModel::msx2, StateModel::nms8250,
                                           StateModel::phc70fd2};

struct Kept : plena::fuzz::KeptInstance {
  plena::test::RecordingHost host;
};

msx::MsxCoreMachine& core_of(plena_instance* instance) {
  return *static_cast<plena::sdk::CoreAdapter<msx::MsxFamily>::Instance*>(instance)->machine;
}

void build(Kept& kept, StateModel model) {
  const std::string text = msx::test::state_definition(model, kept.host).dump();
  const plena_create_params params{msx::test::model_id(model), text.c_str(), &plena::test::RecordingHost::callback,
                                   &kept.host};
  plena_instance* instance = nullptr;
  if (plena_core_entry_msx()->create(&params, &instance) != PLENA_STATUS_OK) std::abort();
  if (!msx::test::insert_state_cartridges(*core_of(instance).machine)) std::abort();
  kept.keep(*plena_core_entry_msx(), instance);
}

std::array<Kept, models.size()>& kept() {
  static std::array<Kept, models.size()> machines;
  static const bool built = [] {
    for (std::size_t i = 0; i < models.size(); ++i) build(machines[i], models[i]);
    return true;
  }();
  (void)built;
  return machines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const plena_core_api& api = *plena_core_entry_msx();
  Kept& kept_machine = plena::fuzz::nearest_in_size(kept(), size);
  plena_instance* instance = kept_machine.instance;
  const plena_status status = api.load_state(instance, data, size);
  if (status == PLENA_STATUS_STATE_INCOMPATIBLE) return 0;
  if (status != PLENA_STATUS_OK) std::abort();
  const msx::MsxMachine& machine = *core_of(instance).machine;
  const std::uint64_t before = machine.cpu.tstates;
  api.run_frame(instance);
  if (machine.cpu.tstates - before > 2 * 313 * 228) std::abort();
  std::uint32_t count = 0;
  api.media_list(instance, nullptr, &count);
  plena::fuzz::save_into(api, instance, kept_machine.scratch);
  kept_machine.restore(api);
  // The host keeps what it was asked; only what the machine was built with matters here.
  kept_machine.host.requests.clear();
  kept_machine.host.logs.clear();
  kept_machine.host.warnings.clear();
  kept_machine.host.fast_load.clear();
  return 0;
}
