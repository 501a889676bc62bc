// A host key on a real X server, through the window's input pass, into the Spectrum's
// keyboard port, where the Spectrum's own ROM reads it.
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "frontend/spectrum_screen.hpp"
#include "frontend/window_app_fixture.hpp"
#include "sdk/key_rows.hpp"
#include "support/testdata.hpp"
#include "util/crc32.hpp"
#include "util/file_io.hpp"

namespace plena::frontend {
namespace {

// A machine started in a real X11 window from its real ROMs, with xdotool to press keys.
class MachineKeysApp : public WindowAppTest {
 protected:
  void start(const char* machine, std::initializer_list<const char*> roms) {
    const char* driver = std::getenv("SDL_VIDEO_DRIVER");
    if (!driver || std::string_view(driver) != "x11" || !std::getenv("DISPLAY")) {
      GTEST_SKIP() << "needs the X server of the xvfb run";
    }
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) PLENA_SKIP_ABSENT() << "xdotool is missing";
    std::filesystem::create_directories(root.path() / "bios");
    for (const char* name : roms) {
      const auto file = test::testdata_file(std::filesystem::path("roms") / name);
      if (!file) PLENA_SKIP_ABSENT() << "test data absent: roms/" << name;
      std::filesystem::copy_file(*file, root.path() / "bios" / name);
      if (rom.empty()) rom = *read_file(*file, 1 << 20);
    }
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
    app.sdl_initialised = true;
    ASSERT_TRUE(app.start_machine(setup(machine), false).has_value());
    SDL_ShowWindow(app.window);
  }

  void xdotool(const std::string& action) {
    const auto id = SDL_GetNumberProperty(SDL_GetWindowProperties(app.window), SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0);
    ASSERT_NE(id, 0);
    ASSERT_EQ(std::system(fmt::format("xdotool windowfocus --sync {} {}", id, action).c_str()), 0) << action;
  }

  plena_input_state keyboard_port() {
    const std::lock_guard lock(app.session->input_mutex);
    return app.session->input_block.ports[*app.keyboard_port];
  }

  bool holds_key(const plena_input_state& port, const char* name) const {
    sdk::KeySet expected{};
    sdk::press_key_name(expected, *app.keyboard_layout, name);
    return std::equal(expected.begin(), expected.end(), std::begin(port.keys));
  }

  WindowApp app{launcher, std::nullopt, WindowOptions{"Plenumbra", {}, {}, false, "0.1.0", {}, false}, logger};
  std::vector<std::uint8_t> rom;
};

class SpectrumKeysApp : public MachineKeysApp {
 protected:
  void SetUp() override { start("zx-spectrum-48k", {"spectrum.rom"}); }

  std::vector<std::string> screen_lines() const { return spectrum_screen_lines(app, rom); }

  bool wait_for_bottom_line(std::string_view start, int frames) {
    return frames_until(
        app,
        [&] {
          const auto lines = screen_lines();
          return lines.size() == 24 && lines[23].starts_with(start);
        },
        frames);
  }
};

TEST_F(SpectrumKeysApp, HostKeyReachesTheKeyboardPortAndTheRomTypesItsKeyword) {
  ASSERT_TRUE(wait_for_bottom_line("\u00A9 1982 Sinclair Research Ltd", 500)) << "no start-up screen";
  ASSERT_NE(app.keyboard_layout, nullptr);

  xdotool("keydown p");
  for (int pass = 0; pass < 4; ++pass) app.run_pass();
  const plena_input_state held = keyboard_port();
  EXPECT_TRUE(holds_key(held, "p"));
  // IN A,(0xFE) with 0xDF on the high address lines, as the ROM's scan selects the row of P:
  // its lowest data line reads 0.
  std::array<std::uint8_t, 16> rows{};
  sdk::key_set_to_rows(sdk::KeySet(std::to_array(held.keys)), *app.keyboard_layout, rows);
  std::uint8_t pressed = 0;
  for (unsigned row = 0; row < 8; ++row) {
    if ((0xDF >> row & 1) == 0) pressed |= rows[row];
  }
  EXPECT_EQ(static_cast<std::uint8_t>(~pressed & 0x1F), 0x1E);

  xdotool("keyup p");
  EXPECT_TRUE(wait_for_bottom_line("PRINT", 100)) << (screen_lines().size() == 24 ? screen_lines()[23] : "");
  EXPECT_EQ(keyboard_port().keys[0], 0);
}

// Down and up before the loop looks again: the keyboard state never shows the key, yet the
// machine gets it for a frame, and the next tap after it.
TEST_F(SpectrumKeysApp, KeysTappedBetweenTwoPassesReachTheRomInTheirOrder) {
  ASSERT_TRUE(wait_for_bottom_line("\u00A9 1982 Sinclair Research Ltd", 500)) << "no start-up screen";

  xdotool("keydown p keyup p keydown q keyup q");
  app.run_pass();
  EXPECT_TRUE(holds_key(keyboard_port(), "p"));
  EXPECT_TRUE(wait_for_bottom_line("PRINT q", 100)) << (screen_lines().size() == 24 ? screen_lines()[23] : "");
  EXPECT_EQ(keyboard_port().keys[0], 0);
}

// A tap while the machine is paused waits in the keyboard port until a frame has run.
TEST_F(SpectrumKeysApp, KeyTappedWhilePausedIsHeldUntilTheMachineRuns) {
  ASSERT_TRUE(wait_for_bottom_line("\u00A9 1982 Sinclair Research Ltd", 500)) << "no start-up screen";
  app.run_hotkey(HotkeyAction::pause);
  frames_until(app, [&] { return app.paused; });
  ASSERT_TRUE(app.paused);

  xdotool("keydown p");
  app.run_pass();
  xdotool("keyup p");
  for (int pass = 0; pass < 20; ++pass) app.run_pass();
  EXPECT_TRUE(holds_key(keyboard_port(), "p"));

  app.run_hotkey(HotkeyAction::pause);
  EXPECT_TRUE(wait_for_bottom_line("PRINT", 200)) << (screen_lines().size() == 24 ? screen_lines()[23] : "");
  EXPECT_EQ(keyboard_port().keys[0], 0);
}

class AceKeysApp : public MachineKeysApp {
 protected:
  void SetUp() override { start("jupiter-ace", {"rom-a.z1", "rom-b.z2"}); }

  // The shown picture inside the machine's screen rectangle, as one CRC.
  std::uint32_t screen_crc() const {
    const VideoFrame& frame = app.session->frame_buffers.front_frame();
    if (!app.video.screen() || frame.width == 0) return 0;
    const ScreenRect& rect = *app.video.screen();
    std::vector<std::uint8_t> picture;
    for (std::uint32_t line = rect.y; line < rect.y + rect.height && line < frame.height; ++line) {
      const std::uint8_t* row = frame.pixels.data() + std::size_t{line} * frame.pitch + std::size_t{rect.x} * 4;
      picture.insert(picture.end(), row, row + std::size_t{rect.width} * 4);
    }
    return crc32_of(picture);
  }

  // Passes until the picture has stayed the same for `still` new frames, at most `frames`.
  bool settle(int still, int frames) {
    std::uint32_t last = 0;
    int same = 0;
    for (int taken = 0; taken < frames && !app.pending_error;) {
      if (!app.run_pass().took_frame) continue;
      ++taken;
      const std::uint32_t crc = screen_crc();
      same = crc == last ? same + 1 : 0;
      last = crc;
      if (same >= still) return true;
    }
    return false;
  }
};

TEST_F(AceKeysApp, KeyTappedBetweenTwoPassesReachesTheKeyboardPortAndTheScreen) {
  ASSERT_TRUE(settle(100, 3000)) << "the start-up screen never settled";
  ASSERT_NE(app.keyboard_layout, nullptr);
  const std::uint32_t before = screen_crc();

  xdotool("keydown x keyup x");
  app.run_pass();
  EXPECT_TRUE(holds_key(keyboard_port(), "x"));
  ASSERT_TRUE(settle(20, 1000));
  EXPECT_NE(screen_crc(), before) << "the typed letter never showed";
  EXPECT_EQ(keyboard_port().keys[0], 0);
}

}  // namespace
}  // namespace plena::frontend
