// A host key on a real X server, through the window's input pass, into the Spectrum's
// keyboard port, where the Spectrum's own ROM reads it.
#include <array>
#include <cstdlib>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cores/spectrum/screen_text.hpp"
#include "frontend/window_app_fixture.hpp"
#include "sdk/key_rows.hpp"
#include "support/testdata.hpp"
#include "util/file_io.hpp"

namespace plena::frontend {
namespace {

class SpectrumKeysApp : public WindowAppTest {
 protected:
  void SetUp() override {
    const char* driver = std::getenv("SDL_VIDEO_DRIVER");
    if (!driver || std::string_view(driver) != "x11" || !std::getenv("DISPLAY")) {
      GTEST_SKIP() << "needs the X server of the xvfb run";
    }
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is missing";
    PLENA_REQUIRE_TESTDATA(rom_file, "roms/spectrum.rom");
    std::filesystem::create_directories(root.path() / "bios");
    std::filesystem::copy_file(rom_file, root.path() / "bios" / "spectrum.rom");
    rom = *read_file(rom_file, 1 << 20);
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
    app.sdl_initialised = true;
    ASSERT_TRUE(app.start_machine(setup("zx-spectrum-48k"), false).has_value());
    SDL_ShowWindow(app.window);
  }

  // The text lines of the screen in the shown frame: a dark pixel is an ink pixel.
  std::vector<std::string> screen_lines() const {
    const VideoFrame& frame = app.session->frame_buffers.front_frame();
    if (!app.screen_rect || frame.pixel_format != 1 || frame.width == 0) return {};
    const ScreenRect& rect = *app.screen_rect;
    const std::uint32_t step_x = rect.width / 256;
    const std::uint32_t step_y = rect.height / 192;
    if (step_x == 0 || step_y == 0 || rect.x + rect.width > frame.width || rect.y + rect.height > frame.height) return {};
    std::vector<std::uint8_t> memory(6912, 0);
    for (std::uint32_t line = 0; line < 192; ++line) {
      for (std::uint32_t x = 0; x < 256; ++x) {
        const std::size_t at = std::size_t{rect.y + line * step_y} * frame.pitch + std::size_t{rect.x + x * step_x} * 4;
        const unsigned level = frame.pixels[at] + frame.pixels[at + 1] + frame.pixels[at + 2];
        if (level < 3 * 0x80) {
          memory[(line & 0xC0) * 32 + (line & 7) * 256 + (line & 0x38) * 4 + x / 8] |= 0x80 >> (x % 8);
        }
      }
    }
    return cores::spectrum::test::screen_text(memory, rom);
  }

  bool wait_for_bottom_line(std::string_view start, int passes) {
    for (int pass = 0; pass < passes; ++pass) {
      app.run_pass();
      const auto lines = screen_lines();
      if (lines.size() == 24 && lines[23].starts_with(start)) return true;
    }
    return false;
  }

  void xdotool(const std::string& action) {
    const auto id = SDL_GetNumberProperty(SDL_GetWindowProperties(app.window), SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0);
    ASSERT_NE(id, 0);
    ASSERT_EQ(std::system(fmt::format("xdotool windowfocus --sync {} {}", id, action).c_str()), 0) << action;
  }

  plena_input_state keyboard_port() {
    const std::lock_guard lock(app.session->input_mutex);
    return app.session->input_block.ports[0];
  }

  WindowApp app{launcher, std::nullopt, WindowOptions{"Plenumbra", {}, {}, false, "0.1.0", {}, false}, logger};
  std::vector<std::uint8_t> rom;
};

TEST_F(SpectrumKeysApp, HostKeyReachesTheKeyboardPortAndTheRomTypesItsKeyword) {
  ASSERT_TRUE(wait_for_bottom_line("\u00A9 1982 Sinclair Research Ltd", 1500)) << "no start-up screen";
  ASSERT_NE(app.keyboard_layout, nullptr);

  xdotool("keydown p");
  for (int pass = 0; pass < 4; ++pass) app.run_pass();
  sdk::KeySet expected{};
  sdk::press_key_name(expected, *app.keyboard_layout, "p");
  const plena_input_state held = keyboard_port();
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), std::begin(held.keys)));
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

}  // namespace
}  // namespace plena::frontend
