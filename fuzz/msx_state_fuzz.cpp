#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "cores/msx/cbios_machines.hpp"
#include "cores/msx/msx_family.hpp"
#include "sdk/core_adapter.hpp"
#include "support/core_host.hpp"

extern "C" const plena_core_api* plena_core_entry_msx(void);

// Outside state bytes into the MSX1 and MSX2 test machines (C-BIOS when it is installed, a
// waiting ROM otherwise), each holding a Konami SCC cartridge and an ASCII8 cartridge with
// 8 KB of save RAM: whatever load_state accepts runs three frames, each within two frames
// of CPU cycles, lists its media and is saved again.
namespace {

namespace msx = plena::cores::msx;

msx::MsxCoreMachine& core_of(plena_instance* instance) {
  return *static_cast<plena::sdk::CoreAdapter<msx::MsxFamily>::Instance*>(instance)->machine;
}

// Every ROM the machine asks for; missing ones wait with interrupts on.
void serve_roms(plena::test::RecordingHost& host, msx::test::Cbios kind) {
  if (msx::test::add_cbios(host, kind)) return;
  for (const std::string& name : msx::test::cbios_roms(kind)) {
    std::vector<std::uint8_t> image(name.find("main") != std::string::npos ? 0x8000 : 0x4000, 0xFF);
    image[0] = 0xFB;  // EI; JR $
    image[1] = 0x18;
    image[2] = 0xFE;
    host.roms[name] = image;
  }
}

plena_instance* create(msx::test::Cbios kind, plena::test::RecordingHost& host) {
  serve_roms(host, kind);
  const std::string text = msx::test::cbios_definition(kind).dump();
  const char* id = kind == msx::test::Cbios::msx1 ? "msx-cf3000" : "msx-nms8250";
  const plena_create_params params{id, text.c_str(), &plena::test::RecordingHost::callback, &host};
  plena_instance* instance = nullptr;
  if (plena_core_entry_msx()->create(&params, &instance) != PLENA_STATUS_OK) std::abort();
  msx::MsxMachine& machine = *core_of(instance).machine;
  for (const auto& [slot, kind_of_slot] : {std::pair{0, msx::MapperKind::konami_scc},
                                           std::pair{1, msx::MapperKind::ascii8_sram8}}) {
    const plena::media::MsxRomIdentity identity{static_cast<std::uint8_t>(kind_of_slot), 0x4000, true, false};
    if (!machine.load_cartridge(slot, std::vector<std::uint8_t>(0x20000, 0xC9), identity)) std::abort();
  }
  machine.power_on();
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const plena_core_api& api = *plena_core_entry_msx();
  for (msx::test::Cbios kind : {msx::test::Cbios::msx1, msx::test::Cbios::msx2}) {
    plena::test::RecordingHost host;
    plena_instance* instance = create(kind, host);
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
