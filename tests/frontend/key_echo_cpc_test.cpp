// The window's "by character" keyboard mode on CPCs whose programs read the keyboard
// themselves: a BASIC program, run from its disk, waiting with INKEY(69), which asks the
// firmware for no key, and the echo programs fed generated texts, compared with what was
// typed and, on a failure, with what the same text typed with -ab gives.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "cores/cpc/key_echo.hpp"
#include "frontend/screen_cells.hpp"
#include "frontend/window_app_fixture.hpp"
#include "frontend/window_keys.hpp"
#include "media/dsk_fixture.hpp"
#include "support/capture_text.hpp"
#include "support/run_executable.hpp"
#include "support/state_blocks.hpp"
#include "support/testdata.hpp"
#include "support/typing_seeds.hpp"

namespace plena::frontend {
namespace {

class KeyEchoCpcWindow : public WindowAppTest {
 protected:
  // The byte at `address` of the 6128's base RAM as a saved state holds it (the machine
  // block ends with its 128 KiB of RAM); none when no state came.
  std::optional<std::uint8_t> ram_at(std::uint16_t address) {
    const auto state = saved_state_now(app, root.path() / fmt::format("ram{}.state", ++saves));
    if (!state) return std::nullopt;
    const std::vector<std::uint8_t> ram = test::block_tail(state->state, "cpc", 0x20000);
    if (ram.empty()) return std::nullopt;
    return ram[address];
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
  ASSERT_TRUE(start_typing_by_character(app, setup("cpc-6128", disk)));

  // The disk's program runs by itself; it waits once it marked its start.
  bool waiting = false;
  for (int check = 0; check < 40 && !waiting; ++check) {
    run_machine_frames(app, 25);
    waiting = ram_at(0x9000) == 1;
  }
  ASSERT_TRUE(waiting) << "the program never ran";
  type_quickly(app, "a");
  EXPECT_TRUE(typing_ends(app, 1500)) << "characters left in the queue: " << app.machine_input().typing_queued();
  run_machine_frames(app, 10);
  EXPECT_EQ(ram_at(0x9000), 2);
}

namespace echo = cores::cpc::test;

class CpcEchoTexts : public WindowAppTest {
 protected:
  // The characters on the window's screen, row by row, read against the font of `rom`.
  std::vector<std::string> screen(const std::vector<std::uint8_t>& rom) const {
    static const std::string printable = [] {
      std::string text;
      for (char c = 0x20; c < 0x7F; ++c) text += c;
      return text;
    }();
    return screen_cell_lines(app, {rom_glyphs(rom, 0x3900, 0x5F), printable, true}, 40, 25);
  }

  // What the same text typed with -ab leaves on the screen after RUN, for a failure's
  // message: the two roads must agree.
  std::string typed_with_ab(const echo::EchoModel& model, const std::string& program, const std::string& text,
                            int frames) {
    test::TempDir ab_root;
    if (!test::copy_testdata_roms(ab_root / "bios", model.roms)) return "(no ROMs)";
    const auto outcome = test::run_executable(
        PLENUMBRA_EXE,
        test::headless_run_arguments({model.id, "-ab", program + text}, frames, ab_root.path(), "final"));
    const auto rows =
        test::capture_text(ab_root / "final.bmp", echo::mode_1_capture, echo::echo_glyphs(model, ab_root / "bios"));
    return fmt::format("exit {}, \"{}\"", outcome.code, echo::printed_after(rows, "RUN", text.size()));
  }

  WindowApp app{launcher, std::nullopt, WindowOptions{"Plenumbra", {}, {}, false, "0.1.0", {}, false}, logger,
                hooks.window_hooks()};
};

// Generated texts typed by character, each key down and up within a pass of the window (SHIFT
// around the symbols that need it), as soon as the program is in, with a few short stops: each echo program prints them whole,
// in order, each key once, as it does with the same text typed with -ab. A seed gives the
// model and the text as it does there; a failure names its seed and shows what -ab gives;
// PLENUMBRA_TYPING_SEEDS=<n> runs n more seeds.
TEST_F(CpcEchoTexts, GeneratedTextsTypedByCharacterComeOutWhole) {
  for (const echo::EchoModel* model : {&echo::cpc_464, &echo::cpc_6128, &echo::cpc_6128_plus}) {
    if (!test::copy_testdata_roms(root / "bios", model->roms)) {
      PLENA_SKIP_ABSENT() << "test data absent: the " << model->id << " ROMs";
    }
  }
  ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
  for (const echo::EchoProgram& program : echo::echo_programs()) {
    for (const std::uint32_t seed : test::typing_seeds({1, 2})) {
      const echo::EchoCase c = echo::echo_case(program, seed);
      SCOPED_TRACE(fmt::format("{} on {}, seed {}: {}", program.name, c.model->id, seed, c.text));
      const std::string typed_first = program.program(c.text.size());
      if (typed_first.empty()) PLENA_SKIP_ABSENT() << "pasmo is not installed";
      std::ifstream in(root / "bios" / c.model->font_rom, std::ios::binary);
      const std::vector<std::uint8_t> rom{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

      // The program goes in as -ab types it; the text, once it runs, through the window.
      SessionSetup made = setup(c.model->id);
      made.config.type_text = typed_first;
      ASSERT_TRUE(start_typing_by_character(app, std::move(made)));
      // Unlimited speed: the machine's frames, not the host's clock, pace its typing.
      inside(app).pace().change_speed(0);
      ASSERT_TRUE(frames_until(
          app, [&] { return app.running_session()->typing_snapshot().outcome == TypingOutcome::done; }, 3000))
          << "the program never went in";

      // Now and then the typist stops for a few frames, so that keys come both while the
      // ones before still wait in the queue and after the machine took them all.
      std::mt19937 pauses(seed);
      for (const char ch : c.text) {
        type_quickly(app, std::string_view(&ch, 1));
        if (pauses() % 4 == 0) {
          run_machine_frames(app, static_cast<int>(pauses() % 8));
        }
      }
      const int frames = 1500 + static_cast<int>(c.text.size()) * program.frames_per_key;
      EXPECT_TRUE(typing_ends(app, frames)) << "characters left in the queue: " << app.machine_input().typing_queued();
      std::string printed;
      frames_until(
          app,
          [&] {
            printed = echo::printed_after(screen(rom), "RUN", c.text.size());
            return printed == c.text;
          },
          300);
      EXPECT_EQ(printed, c.text) << joined_lines(screen(rom))
                                 << "\nwith -ab: " << typed_with_ab(*c.model, typed_first, c.text, frames);
    }
  }
}

}  // namespace
}  // namespace plena::frontend
