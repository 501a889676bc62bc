#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "cores/msx/msx_family.hpp"
#include "cores/msx/state_machines.hpp"
#include "sdk/core_adapter.hpp"
#include "support/core_host.hpp"

extern "C" const plena_core_api* plena_core_entry_msx(void);

// Outside state bytes into the state tests' machines: the C-BIOS MSX1 and MSX2 shapes (a
// waiting ROM without C-BIOS), the NMS 8250 with its WD2793 and the PHC-70FD2 with its
// TC8566AF and FM chip (waiting ROMs), each holding a Konami SCC cartridge and an ASCII8
// cartridge with 8 KB of save RAM: whatever load_state accepts runs three frames, each
// within two frames of CPU cycles, lists its media and is saved again.
namespace {

namespace msx = plena::cores::msx;

msx::MsxCoreMachine& core_of(plena_instance* instance) {
  return *static_cast<plena::sdk::CoreAdapter<msx::MsxFamily>::Instance*>(instance)->machine;
}

plena_instance* create(msx::test::StateModel model, plena::test::RecordingHost& host) {
  const std::string text = msx::test::state_definition(model, host).dump();
  const plena_create_params params{msx::test::model_id(model), text.c_str(), &plena::test::RecordingHost::callback,
                                   &host};
  plena_instance* instance = nullptr;
  if (plena_core_entry_msx()->create(&params, &instance) != PLENA_STATUS_OK) std::abort();
  if (!msx::test::insert_state_cartridges(*core_of(instance).machine)) std::abort();
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const plena_core_api& api = *plena_core_entry_msx();
  using msx::test::StateModel;
  for (StateModel model : {StateModel::msx1, StateModel::msx2, StateModel::nms8250, StateModel::phc70fd2}) {
    plena::test::RecordingHost host;
    plena_instance* instance = create(model, host);
    if (api.load_state(instance, data, size) == PLENA_STATUS_OK) {
      const msx::MsxMachine& machine = *core_of(instance).machine;
      for (int frame = 0; frame < 3; ++frame) {
        const std::uint64_t before = machine.cpu.tstates;
        api.run_frame(instance);
        if (machine.cpu.tstates - before > 2 * 313 * 228) std::abort();
      }
      std::uint32_t count = 0;
      api.media_list(instance, nullptr, &count);
      std::size_t length = 0;
      api.state_size(instance, &length);
      std::vector<std::uint8_t> state(length);
      if (api.save_state(instance, state.data(), state.size(), &length) != PLENA_STATUS_OK) std::abort();
    }
    api.destroy(instance);
  }
  return 0;
}
