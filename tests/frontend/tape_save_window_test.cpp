// A program saving to tape in the window, answered at "Start tape, then press any key." with
// the PC's space bar, by position (held a person's moment) or by character: the machine
// saves the whole program and shows "0 OK", never the BREAK a key still down at the end of
// its instant save would give.
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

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
  // The window's keyboard by character (else by position, the space bar held `hold` frames).
  bool by_character;
  int hold;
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

  WindowApp app{launcher, std::nullopt, WindowOptions{"Plenumbra", {}, {}, false, "0.1.0", {}, false}, logger,
                hooks.window_hooks()};
  std::vector<std::uint8_t> rom;
};

TEST_P(TapeSaveWindow, SpaceAtThePromptSavesTheWholeProgram) {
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
    push_key(app, SDL_SCANCODE_SPACE, SDL_KMOD_NONE, true);
    run_machine_frames(app, c.hold);
    push_key(app, SDL_SCANCODE_SPACE, SDL_KMOD_NONE, false);
  }
  // The header, the ROM's second between the blocks and the data, all saved at once.
  EXPECT_TRUE(shows_within("0 OK", 250)) << "the save did not end well";
  EXPECT_FALSE(shows("BREAK"));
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
                    SaveCase{"zx-spectrum-128k", roms_128, true, 0}),
    [](const auto& info) {
      std::string name = info.param.machine;
      for (char& ch : name) {
        if (ch == '-') ch = '_';
      }
      return name + (info.param.by_character ? "_by_character" : fmt::format("_held_{}", info.param.hold));
    });

}  // namespace
}  // namespace plena::frontend
