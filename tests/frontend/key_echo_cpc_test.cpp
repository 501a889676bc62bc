// The window's "by character" keyboard mode on a CPC 6128 whose BASIC program, run from its
// disk, waits with INKEY(69): nothing asks the firmware for a key, yet the key typed reaches
// the program and the typing queue empties.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/window_app_fixture.hpp"
#include "frontend/window_keys.hpp"
#include "media/dsk_fixture.hpp"
#include "sdk/state_file.hpp"
#include "support/state_blocks.hpp"
#include "support/testdata.hpp"
#include "util/file_io.hpp"

namespace plena::frontend {
namespace {

class KeyEchoCpcWindow : public WindowAppTest {
 protected:
  // The byte at `address` of the 6128's base RAM as a saved state holds it (the machine
  // block ends with its 128 KiB of RAM); none when no state came.
  std::optional<std::uint8_t> ram_at(std::uint16_t address) {
    const auto path = root.path() / fmt::format("ram{}.state", ++saves);
    if (!app.running_session()->send(commands::SaveState{path}, 1000)) return std::nullopt;
    if (!frames_until(
            app, [&] { return std::filesystem::exists(path); }, 50))
      return std::nullopt;
    const auto bytes = read_file(path, 1 << 24);
    if (!bytes) return std::nullopt;
    const auto state = sdk::read_state_file(*bytes);
    if (!state) return std::nullopt;
    for (const test::StateBlock& block : test::state_blocks(state->state)) {
      if (block.name != "cpc" || block.size < 0x20000) continue;
      return state->state[block.payload + block.size - 0x20000 + address];
    }
    return std::nullopt;
  }

  WindowApp app{launcher, std::nullopt, WindowOptions{"Plenumbra", {}, {}, false, "0.1.0", {}, false}, logger,
                hooks.window_hooks()};
  int saves = 0;
};

TEST_F(KeyEchoCpcWindow, AKeyTypedByCharacterReachesAProgramWaitingWithInkeyN) {
  if (!test::copy_testdata_roms(root / "bios", {"cpc6128.rom", "cpcados.rom"})) {
    PLENA_SKIP_ABSENT() << "test data absent: the 6128 ROMs";
  }
  const auto disk = root.write(
      "espera.dsk", media::test::cpc_data_disk(
                        {{"ESPERA  BAS", "10 POKE &9000,1\r\n20 IF INKEY(69)<>0 THEN 20\r\n30 POKE &9000,2\r\n\x1a"}}));
  ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
  ASSERT_TRUE(app.start_machine(setup("cpc-6128", disk), false).has_value());
  SDL_ShowWindow(app.host_window().window());
  UiRequests by_character;
  by_character.keyboard_by_character = true;
  app.apply_ui_requests(by_character);

  // The disk's program runs by itself; it waits once it marked its start.
  bool waiting = false;
  for (int check = 0; check < 40 && !waiting; ++check) {
    frames_until(
        app, [] { return false; }, 25);
    waiting = ram_at(0x9000) == 1;
  }
  ASSERT_TRUE(waiting) << "the program never ran";
  type_quickly(app, "a");
  EXPECT_TRUE(frames_until(
      app,
      [&] {
        return app.machine_input().typing_queued() == 0 &&
               app.running_session()->typing_snapshot().outcome != TypingOutcome::running;
      },
      1500))
      << "characters left in the queue: " << app.machine_input().typing_queued();
  frames_until(
      app, [] { return false; }, 10);
  EXPECT_EQ(ram_at(0x9000), 2);
}

}  // namespace
}  // namespace plena::frontend
