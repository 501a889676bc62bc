// Keys typed in the window in the "by character" mode on an MSX whose cartridge reads the
// keyboard rows itself: nothing takes keys from the BIOS's buffer, yet every key typed
// arrives and the typing queue empties. C-BIOS (Debian's cbios package) stands in for the
// model's ROMs; skipped without it or pasmo.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cores/msx/cbios_machines.hpp"
#include "cores/msx/key_echo.hpp"
#include "frontend/window_app_fixture.hpp"
#include "frontend/window_keys.hpp"
#include "sdk/plena_core.h"
#include "support/core_host.hpp"
#include "support/shipped_definition.hpp"
#include "support/testdata.hpp"

namespace plena::frontend {
namespace {

namespace msx = cores::msx::test;
using msx::RowReading;

constexpr const char* model = "msx-vg8020";

class KeyEchoMsx : public WindowAppTest, public testing::WithParamInterface<RowReading> {
 protected:
  // What the cartridge echoed, read from a state the running session saves.
  std::string echoed_now() {
    const auto path = root.path() / "eco.state";
    std::filesystem::remove(path);
    const auto state = saved_state_now(app, path);
    if (!state) return state.error();
    test::RecordingHost host;
    if (!msx::add_cbios_stand_ins(host, test::shipped_definition(model))) return "(no ROM)";
    test::CoreInstance core(*plena_core_entry_msx(), model, host, test::shipped_definition(model));
    if (core.api().load_state(core.get(), state->state.data(), state->state.size()) != PLENA_STATUS_OK)
      return "(state refused: " + core.error() + ")";
    return msx::echoed_in([&](std::uint16_t address) {
      std::uint8_t value = 0;
      core.api().peek(core.get(), address, &value);
      return value;
    });
  }

  WindowApp app{launcher, std::nullopt, WindowOptions{"Plenumbra", {}, {}, false, "0.1.0", {}, false}, logger,
                hooks.window_hooks()};
};

// Keys typed far faster than the machine reads them, keys repeated among them: all arrive,
// in order, and the queue empties.
TEST_P(KeyEchoMsx, KeysTypedByCharacterReachACartridgeReadingTheRowsItself) {
  const nlohmann::json& definition = test::shipped_definition(model);
  if (!msx::write_cbios_stand_ins(root / "bios", definition)) PLENA_SKIP_ABSENT() << "cbios is not installed";
  const auto cartridge = msx::echo_cartridge(model, GetParam());
  if (!cartridge) PLENA_SKIP_ABSENT() << cartridge.error();
  std::ofstream(root / "eco.rom", std::ios::binary)
      .write(reinterpret_cast<const char*>(cartridge->data()), static_cast<std::streamsize>(cartridge->size()));
  ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
  ASSERT_TRUE(start_typing_by_character(app, setup(model, root / "eco.rom")));

  const std::string_view text = "Hello MSX 2\nppp 00 Aa\n";
  type_quickly(app, text);
  EXPECT_TRUE(typing_ends(app, 3000)) << "the typing never ended: " << app.machine_input().typing_queued()
                                      << " characters left";
  run_machine_frames(app, 10);
  EXPECT_EQ(echoed_now(), msx::as_echoed(std::string(text)));
}

INSTANTIATE_TEST_SUITE_P(Readings, KeyEchoMsx,
                         testing::Values(RowReading::ppi_interrupts_off, RowReading::snsmat_interrupts_on),
                         [](const testing::TestParamInfo<RowReading>& info) {
                           return info.param == RowReading::ppi_interrupts_off ? std::string("ppi")
                                                                               : std::string("snsmat");
                         });

}  // namespace
}  // namespace plena::frontend
