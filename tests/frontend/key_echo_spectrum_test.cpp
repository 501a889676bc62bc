// The window's "by character" keyboard mode on a 48K whose BASIC program waits for a key
// with INKEY$: the keys typed reach the program, and the typing queue empties.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cores/spectrum/screen_text.hpp"
#include "frontend/window_app_fixture.hpp"
#include "frontend/window_keys.hpp"
#include "support/run_executable.hpp"
#include "support/state_blocks.hpp"
#include "support/testdata.hpp"
#include "util/file_io.hpp"

namespace plena::frontend {
namespace {

class SpectrumKeyEchoWindow : public WindowAppTest {
 protected:
  // The text on the 48K's screen as a saved state holds it (the machine block's last field
  // is its RAM from 0x4000); empty when no state came.
  std::vector<std::string> screen_now() {
    const auto state = saved_state_now(app, root.path() / fmt::format("ram{}.state", ++saves));
    if (!state) return {};
    std::vector<std::uint8_t> ram = test::block_tail(state->state, "spectrum", 0xC000);
    if (ram.empty()) return {};
    ram.resize(6912);
    return cores::spectrum::test::screen_text(ram, rom);
  }

  bool shows(const std::string& text) {
    for (const std::string& line : screen_now()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  WindowApp app{launcher, std::nullopt, WindowOptions{"Plenumbra", {}, {}, false, "0.1.0", {}, false}, logger,
                hooks.window_hooks()};
  std::vector<std::uint8_t> rom;
  int saves = 0;
};

TEST_F(SpectrumKeyEchoWindow, KeysTypedByCharacterReachAProgramWaitingWithInkey) {
  const auto file = test::testdata_file("roms/spectrum.rom");
  if (!file) PLENA_SKIP_ABSENT() << "test data absent: roms/spectrum.rom";
  if (!std::filesystem::exists("/usr/bin/zmakebas")) PLENA_SKIP_ABSENT() << "zmakebas absent";
  std::filesystem::create_directories(root.path() / "bios");
  std::filesystem::copy_file(*file, root.path() / "bios" / "spectrum.rom");
  rom = *read_file(*file, 1 << 20);
  // A tape whose program runs once loaded and waits for a key.
  const auto source = root.write("espera.bas", "10 IF INKEY$=\"\" THEN GO TO 10\n20 PRINT \"KEY\"\n");
  const auto tape = root.path() / "espera.tap";
  ASSERT_EQ(test::run_executable("/usr/bin/zmakebas", {"-a", "10", "-o", tape.string(), source.string()}).code, 0);
  ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
  ASSERT_TRUE(start_typing_by_character(app, setup("zx-spectrum-48k", tape)));

  // The boot keys load the tape, quickly, and the program then waits for a key.
  bool loaded = false;
  for (int check = 0; check < 40 && !loaded; ++check) {
    run_machine_frames(app, 25);
    loaded = shows("Program:");
  }
  ASSERT_TRUE(loaded) << "the program never loaded";
  run_machine_frames(app, 25);
  ASSERT_FALSE(shows("KEY"));

  tap_key(app, SDL_SCANCODE_Q);
  EXPECT_TRUE(typing_ends(app, 500)) << "characters left in the queue: " << app.machine_input().typing_queued();
  bool printed = false;
  for (int check = 0; check < 20 && !printed; ++check) {
    run_machine_frames(app, 25);
    printed = shows("KEY");
  }
  EXPECT_TRUE(printed);
}

}  // namespace
}  // namespace plena::frontend
