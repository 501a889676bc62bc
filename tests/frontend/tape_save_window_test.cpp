// A program saving to tape in the window, answered at "Start tape, then press any key." with
// the PC's space bar, by position (held a person's moment) or by character: the machine
// saves the whole program and shows "0 OK", never the BREAK a key still down at the end of
// its instant save would give. Another key held by position for two seconds, which on the
// machine comes up while the header is written, leaves the report there: the ROM's key
// repeat never types it into the editor. On the X server of the xvfb run the held key is a
// real one from xdotool; on the other drivers it is held in SDL's keyboard state as a back
// end holds it.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "frontend/spectrum_screen.hpp"
#include "frontend/window_app_fixture.hpp"
#include "frontend/window_keys.hpp"
#include "support/run_executable.hpp"
#include "support/testdata.hpp"
#include "util/file_io.hpp"

namespace plena::frontend {
namespace {

struct SaveCase {
  const char* machine;
  std::vector<const char*> roms;
  // The window's keyboard by character (else by position, `key` held `hold` frames).
  bool by_character;
  int hold;
  SDL_Scancode key = SDL_SCANCODE_SPACE;
};

// Named by its machine in a failure, not by its bytes.
void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.machine; }

class TapeSaveWindow : public WindowAppTest, public testing::WithParamInterface<SaveCase> {
 protected:
  bool shows(const std::string& text) {
    for (const std::string& line : spectrum_screen_lines(app, rom)) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // Checks every 25 frames, up to `frames`, whether the screen shows `text`.
  bool shows_within(const std::string& text, int frames) {
    for (int check = 0; check < frames / 25; ++check) {
      run_machine_frames(app, 25);
      if (shows(text)) return true;
    }
    return false;
  }

  // A person's key going down or up on the host's keyboard, by position.
  void key(SDL_Scancode scancode, bool down) {
    const char* driver = std::getenv("SDL_VIDEO_DRIVER");
    if (driver != nullptr && std::string_view(driver) == "x11" && std::getenv("DISPLAY") != nullptr) {
      const auto id = SDL_GetNumberProperty(SDL_GetWindowProperties(app.host_window().window()),
                                            SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0);
      ASSERT_NE(id, 0);
      const std::string name = scancode == SDL_SCANCODE_SPACE    ? "space"
                               : scancode == SDL_SCANCODE_RETURN ? "Return"
                                                                 : SDL_GetScancodeName(scancode);
      const std::string command =
          fmt::format("xdotool windowfocus --sync {} {} {}", id, down ? "keydown" : "keyup", name);
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
      return;
    }
    // SDL's back end keeps the key in its keyboard state before it sends the event.
    const_cast<bool*>(SDL_GetKeyboardState(nullptr))[scancode] = down;
    push_key(app, scancode, SDL_KMOD_NONE, down);
  }

  WindowApp app{launcher, std::nullopt, WindowOptions{"Plenumbra", {}, {}, false, "0.1.0", {}, false}, logger,
                hooks.window_hooks()};
  std::vector<std::uint8_t> rom;
};

TEST_P(TapeSaveWindow, AKeyAtThePromptSavesTheWholeProgram) {
  const SaveCase& c = GetParam();
  std::filesystem::create_directories(root.path() / "bios");
  for (const char* name : c.roms) {
    const auto file = test::testdata_file(std::filesystem::path("roms") / name);
    if (!file) PLENA_SKIP_ABSENT() << "test data absent: roms/" << name;
    std::filesystem::copy_file(*file, root.path() / "bios" / name);
    // The 48 BASIC ROM, listed last, holds the character set.
    rom = *read_file(*file, 1 << 20);
  }
  if (!std::filesystem::exists("/usr/bin/zmakebas")) PLENA_SKIP_ABSENT() << "zmakebas absent";
  // A tape whose program runs once loaded and saves itself.
  const auto source = root.write("guarda.bas", "10 SAVE \"x\"\n");
  const auto tape = root.path() / "guarda.tap";
  ASSERT_EQ(test::run_executable("/usr/bin/zmakebas", {"-a", "10", "-o", tape.string(), source.string()}).code, 0);
  ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
  if (c.by_character) {
    ASSERT_TRUE(start_typing_by_character(app, setup(c.machine, tape)));
  } else {
    ASSERT_TRUE(app.start_machine(setup(c.machine, tape), false).has_value());
    SDL_ShowWindow(app.host_window().window());
  }
  ASSERT_TRUE(shows_within("press any key", 1000)) << "the program never asked for the tape";

  if (c.by_character) {
    tap_key(app, SDL_SCANCODE_SPACE);
  } else {
    ASSERT_NO_FATAL_FAILURE(key(c.key, true));
    run_machine_frames(app, c.hold);
    ASSERT_NO_FATAL_FAILURE(key(c.key, false));
  }
  // The header, the ROM's second between the blocks and the data, all saved at once.
  EXPECT_TRUE(shows_within("0 OK", 250)) << "the save did not end well";
  EXPECT_FALSE(shows("BREAK"));
  // No key typed after the save takes the report away.
  run_machine_frames(app, 50);
  std::string screen;
  for (const std::string& line : spectrum_screen_lines(app, rom)) screen += line + "\n";
  EXPECT_TRUE(shows("0 OK")) << "a key reached the editor after the save:\n" << screen;
  // The tape holds the loaded program's two blocks and the saved program's two, as the
  // window's view of the media, refreshed every few frames, soon shows.
  std::uint64_t blocks = 0;
  const auto tape_blocks = [&] {
    for (const MediaUnitInfo& unit : app.running_session()->media_snapshot()) {
      if (unit.kind == PLENA_MEDIA_TAPE) blocks = unit.length;
    }
    return blocks == 4;
  };
  EXPECT_TRUE(frames_until(app, tape_blocks, 30)) << blocks << " blocks on the tape";
}

const std::vector<const char*> rom_48 = {"spectrum.rom"};
const std::vector<const char*> roms_128 = {"zx128_0.rom", "zx128_1.rom"};

INSTANTIATE_TEST_SUITE_P(
    Keys, TapeSaveWindow,
    testing::Values(SaveCase{"zx-spectrum-48k", rom_48, false, 2}, SaveCase{"zx-spectrum-48k", rom_48, false, 25},
                    SaveCase{"zx-spectrum-48k", rom_48, true, 0}, SaveCase{"zx-spectrum-128k", roms_128, false, 5},
                    SaveCase{"zx-spectrum-128k", roms_128, true, 0},
                    SaveCase{"zx-spectrum-48k", rom_48, false, 100, SDL_SCANCODE_X},
                    SaveCase{"zx-spectrum-128k", roms_128, false, 100, SDL_SCANCODE_RETURN}),
    [](const auto& info) {
      std::string name = info.param.machine;
      for (char& ch : name) {
        if (ch == '-') ch = '_';
      }
      if (info.param.by_character) return name + "_by_character";
      const std::string key = info.param.key == SDL_SCANCODE_SPACE ? "" : SDL_GetScancodeName(info.param.key);
      return name + (key.empty() ? "" : "_" + key) + fmt::format("_held_{}", info.param.hold);
    });

}  // namespace
}  // namespace plena::frontend
