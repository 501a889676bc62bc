// The window's "by character" keyboard mode on a 48K whose BASIC program waits for a key
// with INKEY$: the keys typed reach the program, and the typing queue empties.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cores/spectrum/screen_text.hpp"
#include "frontend/window_app_fixture.hpp"
#include "sdk/state_file.hpp"
#include "support/run_executable.hpp"
#include "support/state_blocks.hpp"
#include "support/testdata.hpp"
#include "util/file_io.hpp"

namespace plena::frontend {
namespace {

class SpectrumKeyEchoWindow : public WindowAppTest {
 protected:
  // A key down and up again, each in its own pass of the window.
  void tap(SDL_Scancode scancode) {
    for (const bool down : {true, false}) {
      SDL_Event event{};
      event.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
      event.key.windowID = SDL_GetWindowID(app.host_window().window());
      event.key.scancode = scancode;
      event.key.key = SDL_GetKeyFromScancode(scancode, SDL_KMOD_NONE, false);
      event.key.down = down;
      ASSERT_TRUE(SDL_PushEvent(&event));
      app.run_pass();
    }
  }

  // The text on the 48K's screen as a saved state holds it (the machine block's last field
  // is its RAM from 0x4000); empty when no state came.
  std::vector<std::string> screen_now() {
    const auto path = root.path() / fmt::format("ram{}.state", ++saves);
    if (!app.running_session()->send(commands::SaveState{path}, 1000)) return {};
    if (!frames_until(
            app, [&] { return std::filesystem::exists(path); }, 50))
      return {};
    const auto bytes = read_file(path, 1 << 24);
    if (!bytes) return {};
    const auto state = sdk::read_state_file(*bytes);
    if (!state) return {};
    for (const test::StateBlock& block : test::state_blocks(state->state)) {
      if (block.name != "spectrum" || block.size < 0xC000) continue;
      const auto ram = state->state.begin() + static_cast<std::ptrdiff_t>(block.payload + block.size - 0xC000);
      return cores::spectrum::test::screen_text(std::vector<std::uint8_t>(ram, ram + 6912), rom);
    }
    return {};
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
  ASSERT_TRUE(app.start_machine(setup("zx-spectrum-48k", tape), false).has_value());
  SDL_ShowWindow(app.host_window().window());
  UiRequests by_character;
  by_character.keyboard_by_character = true;
  app.apply_ui_requests(by_character);

  // The boot keys load the tape, quickly, and the program then waits for a key.
  bool loaded = false;
  for (int check = 0; check < 40 && !loaded; ++check) {
    frames_until(
        app, [] { return false; }, 25);
    loaded = shows("Program:");
  }
  ASSERT_TRUE(loaded) << "the program never loaded";
  frames_until(
      app, [] { return false; }, 25);
  ASSERT_FALSE(shows("KEY"));

  tap(SDL_SCANCODE_Q);
  EXPECT_TRUE(frames_until(
      app,
      [&] {
        return app.machine_input().typing_queued() == 0 &&
               app.running_session()->typing_snapshot().outcome != TypingOutcome::running;
      },
      500))
      << "characters left in the queue: " << app.machine_input().typing_queued();
  bool printed = false;
  for (int check = 0; check < 20 && !printed; ++check) {
    frames_until(
        app, [] { return false; }, 25);
    printed = shows("KEY");
  }
  EXPECT_TRUE(printed);
}

}  // namespace
}  // namespace plena::frontend
