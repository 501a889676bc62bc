// The window's "by character" keyboard mode on a ZX81 whose BASIC program waits for a key
// with INKEY$: the keys typed reach the program, and the typing queue empties.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cores/zx81_ace/screen_text.hpp"
#include "cores/zx81_ace/zx81_program_lines.hpp"
#include "frontend/window_app_fixture.hpp"
#include "frontend/window_keys.hpp"
#include "support/state_blocks.hpp"
#include "support/testdata.hpp"

namespace plena::frontend {
namespace {

namespace zx81 = cores::zx81_ace::test;
namespace token = cores::zx81_ace::test::zx81_token;

class KeyEchoWindow : public WindowAppTest {
 protected:
  // The ZX81's RAM from 0x4000 as a saved state holds it (the machine block's last field);
  // empty when no state came.
  std::vector<std::uint8_t> ram_now() {
    const auto state = saved_state_now(app, root.path() / fmt::format("ram{}.state", ++saves));
    if (!state) return {};
    return test::block_tail(state->state, "zx81", 0x4000);
  }

  std::vector<std::string> screen_now() {
    const std::vector<std::uint8_t> ram = ram_now();
    if (ram.empty()) return {};
    return zx81::zx81_screen_text([&](std::uint16_t at) { return at >= 0x4000 ? ram[at - 0x4000] : std::uint8_t{0}; });
  }

  WindowApp app{launcher, std::nullopt, WindowOptions{"Plenumbra", {}, {}, false, "0.1.0", {}, false}, logger,
                hooks.window_hooks()};
  int saves = 0;
};

TEST_F(KeyEchoWindow, KeysTypedByCharacterReachAProgramWaitingWithInkey) {
  const auto rom = test::testdata_file("roms/zx81b.rom");
  if (!rom) PLENA_SKIP_ABSENT() << "test data absent: roms/zx81b.rom";
  std::filesystem::create_directories(root.path() / "bios");
  std::filesystem::copy_file(*rom, root.path() / "bios" / "zx81b.rom");
  // 10 IF INKEY$="" THEN GOTO 10 / 20 PRINT "KEY"
  const zx81::Zx81Bytes file = zx81::zx81_program_file_with({
      zx81::zx81_line(10,
                      {{token::if_, token::inkey, token::equals, token::quote, token::quote, token::then, token::go_to},
                       zx81::zx81_number(10)}),
      zx81::zx81_line(20, {{token::print, token::quote}, zx81::zx81_chars("KEY"), {token::quote}}),
  });
  ASSERT_FALSE(file.empty());
  const auto program = root.write("espera.p", std::vector<unsigned char>(file.begin(), file.end()));
  ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
  ASSERT_TRUE(start_typing_by_character(app, setup("zx81", program)));

  // The definition's boot keys load the program; what is typed waits until it is in.
  bool loaded = false;
  for (int check = 0; check < 40 && !loaded; ++check) {
    run_machine_frames(app, 25);
    const auto ram = ram_now();
    loaded = ram.size() > 0x80 && ram[0x7D] == 0 && ram[0x7E] == 10;
  }
  ASSERT_TRUE(loaded) << "the program never loaded";
  run_machine_frames(app, 50);

  for (const SDL_Scancode key : {SDL_SCANCODE_R, SDL_SCANCODE_RETURN, SDL_SCANCODE_Q}) tap_key(app, key);
  EXPECT_TRUE(typing_ends(app, 1500)) << "characters left in the queue: " << app.machine_input().typing_queued();
  std::vector<std::string> screen;
  for (int check = 0; check < 20 && (screen.empty() || screen[0] != "KEY"); ++check) {
    run_machine_frames(app, 25);
    screen = screen_now();
  }
  ASSERT_FALSE(screen.empty());
  EXPECT_EQ(screen[0], "KEY") << zx81::joined(screen);
}

}  // namespace
}  // namespace plena::frontend
