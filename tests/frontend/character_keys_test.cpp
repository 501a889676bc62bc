// A person's keys in the "by character" keyboard mode reach the machine wherever it reads its
// keyboard: BREAK while the ROM's loader waits for a tape, the answers to a DOS's questions,
// and the machine keys that type no character (EDIT) on the PC keys the keys help names. On
// the X server of the xvfb run the keys are real ones from xdotool; on the other drivers
// they are the events SDL's back end sends.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cores/zx81_ace/screen_text.hpp"
#include "defs/content_file.hpp"
#include "frontend/screen_cells.hpp"
#include "frontend/spectrum_screen.hpp"
#include "frontend/window_app_fixture.hpp"
#include "frontend/window_keys.hpp"
#include "media/dsk.hpp"
#include "media/zx81_tape.hpp"
#include "sdk/plena_core.h"
#include "support/testdata.hpp"
#include "util/file_io.hpp"

namespace plena::frontend {
namespace {

// How a case reads the machine's screen.
enum class Screen { spectrum, zx81, cpc };

struct Machine {
  const char* id;
  std::vector<const char*> roms;
  Screen screen;
  // Where the character set lies: the file of `roms` and the offset in it.
  const char* font_rom;
  std::size_t font_offset;
  // What the screen shows once the ROM reads the keyboard.
  const char* ready;
  // What a person types there to load from tape: LOAD "" from the 48K's keyword key, or
  // spelt in the 128 BASIC the start menu leads to (`menu`).
  const char* load = "j\"\"\n";
  bool menu = false;
};

const Machine spectrum_48k{"zx-spectrum-48k", {"spectrum.rom"}, Screen::spectrum, "spectrum.rom", 0, "1982 Sinclair"};
const Machine spectrum_128k{"zx-spectrum-128k",
                            {"zx128_0.rom", "zx128_1.rom"},
                            Screen::spectrum,
                            "zx128_1.rom",
                            0,
                            "128 BASIC",
                            "load \"\"\n",
                            true};
const Machine spectrum_plus2a{"zx-spectrum-plus2a",
                              {"40092.ic7", "40093.ic8"},
                              Screen::spectrum,
                              "40093.ic8",
                              0x4000,
                              "+3 BASIC",
                              "load \"\"\n",
                              true};
const Machine spectrum_plus3{
    "zx-spectrum-plus3", {"40092.ic7", "40093.ic8"}, Screen::spectrum, "40093.ic8", 0x4000, "+3 BASIC", "", true};
const Machine pentagon{"pentagon-128k",
                       {"128p-0.rom", "zx128_1.rom", "trd503.rom"},
                       Screen::spectrum,
                       "zx128_1.rom",
                       0,
                       "128 BASIC",
                       "load \"\"\n",
                       true};
const Machine zx81{"zx81", {"zx81b.rom"}, Screen::zx81, "zx81b.rom", 0, "K"};
const Machine cpc_6128{"cpc-6128", {"cpc6128.rom", "cpcados.rom"}, Screen::cpc, "cpc6128.rom", 0, "Ready"};

void PrintTo(const Machine& m, std::ostream* out) { *out << m.id; }

std::string machine_name(const std::string& id) {
  std::string name;
  for (const char c : id) name += (c == '-' || c == '+') ? '_' : c;
  return name;
}

class CharacterKeys : public WindowAppTest {
 protected:
  // The machine started in the shown window, its keyboard by character; `content` in its
  // drive.
  void start(const Machine& m, const std::optional<std::filesystem::path>& content = std::nullopt) {
    machine = &m;
    const char* driver = std::getenv("SDL_VIDEO_DRIVER");
    x11 = driver != nullptr && std::string_view(driver) == "x11" && std::getenv("DISPLAY") != nullptr;
    if (x11 && std::system("command -v xdotool >/dev/null 2>&1") != 0) PLENA_SKIP_ABSENT() << "xdotool is missing";
    if (!test::copy_testdata_roms(root / "bios", m.roms)) PLENA_SKIP_ABSENT() << "test data absent: ROMs of " << m.id;
    const auto font = read_file(root / "bios" / m.font_rom, 1 << 20);
    ASSERT_TRUE(font.has_value());
    rom.assign(font->begin() + static_cast<std::ptrdiff_t>(m.font_offset), font->end());
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
    ASSERT_TRUE(start_typing_by_character(app, setup(m.id, content)));
  }

  std::vector<std::string> lines() const {
    switch (machine->screen) {
      case Screen::zx81:
        return screen_cell_lines(app, {rom_glyphs(rom, 0x1E00, 64), media::ZX81_CHARSET, false}, 32, 24);
      case Screen::cpc: {
        static const std::string printable = [] {
          std::string text;
          for (char c = 0x20; c < 0x7F; ++c) text += c;
          return text;
        }();
        return screen_cell_lines(app, {rom_glyphs(rom, 0x3800 + 0x20 * 8, 0x5F), printable, true}, 40, 25);
      }
      case Screen::spectrum: break;
    }
    return spectrum_screen_lines(app, rom);
  }
  std::string screen() const { return cores::zx81_ace::test::joined(lines()); }
  bool shows(std::string_view text) const { return screen().find(text) != std::string::npos; }

  // Checks every 10 frames, up to `frames`, whether the screen shows `text`.
  // Looked for after every pass: a report can be gone again a few frames later (a 128
  // editor clears it for a key still down once its interrupt scans again).
  bool shows_within(std::string_view text, int frames) {
    return shows(text) || frames_until(
                              app, [&] { return shows(text); }, frames);
  }

  void xdotool(const std::string& action) {
    const auto id = SDL_GetNumberProperty(SDL_GetWindowProperties(app.host_window().window()),
                                          SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0);
    ASSERT_NE(id, 0);
    ASSERT_EQ(std::system(fmt::format("xdotool windowfocus --sync {} {}", id, action).c_str()), 0) << action;
  }

  // Characters typed on the PC keyboard as a person types them, every key let go before the
  // next.
  void type(std::string_view text) {
    if (!x11) {
      type_quickly(app, text);
      return;
    }
    std::string quoted;
    for (const char c : text) {
      if (c == '\n') {
        if (!quoted.empty()) xdotool(fmt::format("type --delay 40 '{}'", quoted));
        quoted.clear();
        xdotool("key Return");
      } else {
        quoted += c;
      }
    }
    if (!quoted.empty()) xdotool(fmt::format("type --delay 40 '{}'", quoted));
    app.run_pass();
  }

  // A key the keyboard has no character for pressed and let go, with Shift held around it
  // when `shift`: `name` is X11's name for it.
  void press(SDL_Scancode key, const char* name, bool shift = false) {
    if (x11) {
      xdotool(fmt::format("key {}{}", shift ? "shift+" : "", name));
      app.run_pass();
      return;
    }
    const SDL_Keymod mod = shift ? SDL_KMOD_LSHIFT : SDL_KMOD_NONE;
    auto* state = const_cast<bool*>(SDL_GetKeyboardState(nullptr));
    if (shift) {
      state[SDL_SCANCODE_LSHIFT] = true;
      push_key(app, SDL_SCANCODE_LSHIFT, mod, true);
      app.run_pass();
    }
    for (const bool down : {true, false}) {
      state[key] = down;
      push_key(app, key, mod, down);
      app.run_pass();
    }
    if (shift) {
      state[SDL_SCANCODE_LSHIFT] = false;
      push_key(app, SDL_SCANCODE_LSHIFT, SDL_KMOD_NONE, false);
      app.run_pass();
    }
  }

  // The ROM at its prompt (the start menu's BASIC chosen, as the machine's BASIC typer
  // chooses it), then what the person typed taken whole by the machine.
  void ready() {
    ASSERT_TRUE(shows_within(machine->ready, 2000)) << screen();
    if (!machine->menu) return;
    ASSERT_TRUE(app.running_session()->send(commands::BasicLoad{"1 REM\n", TypingOptions{}}, 1000));
    ASSERT_TRUE(frames_until(
        app, [&] { return app.running_session()->typing_snapshot().outcome == TypingOutcome::done; }, 3000))
        << screen();
  }
  void typed(std::string_view text) {
    type(text);
    ASSERT_TRUE(typing_ends(app, 3000)) << "left in the queue: " << app.machine_input().typing_queued() << "\n"
                                        << screen();
  }

  WindowApp app{launcher, std::nullopt, WindowOptions{"Plenumbra", {}, {}, false, "0.1.0", {}, false}, logger,
                hooks.window_hooks()};
  const Machine* machine = nullptr;
  bool x11 = false;
  std::vector<std::uint8_t> rom;
};

// The ROM's loader waits for a tape that is not there; Shift+Space is BREAK, as by position.
class BreakWhileLoading : public CharacterKeys, public testing::WithParamInterface<Machine> {};

TEST_P(BreakWhileLoading, ShiftSpaceBreaksTheLoadersWait) {
  ASSERT_NO_FATAL_FAILURE(start(GetParam()));
  if (IsSkipped()) return;
  ASSERT_NO_FATAL_FAILURE(ready());
  ASSERT_NO_FATAL_FAILURE(typed(GetParam().load));
  // The loader has long waited for its tape.
  run_machine_frames(app, 100);
  ASSERT_FALSE(shows("D BREAK")) << screen();
  ASSERT_FALSE(shows(GetParam().ready)) << screen();
  press(SDL_SCANCODE_SPACE, "space", true);
  // The report, or a 128 editor back at its own screen: it leaves the report at once for a
  // BREAK still down when its interrupt scans again, as a person holding it a moment longer.
  EXPECT_TRUE(shows_within("D BREAK", 250) || (GetParam().menu && shows(GetParam().ready))) << screen();
}

INSTANTIATE_TEST_SUITE_P(Spectrums, BreakWhileLoading,
                         testing::Values(spectrum_48k, spectrum_128k, spectrum_plus2a, pentagon),
                         [](const auto& info) { return machine_name(info.param.id); });

// FORMAT on a formatted +3 disk asks "Disk is already formatted. A to abandon, other key
// continue" in the DOS's own wait: `y` formats the disk, `a` leaves it as it was.
struct FormatAnswer {
  const char* key;
  bool formats;
};

void PrintTo(const FormatAnswer& a, std::ostream* out) { *out << a.key; }

class Plus3Format : public CharacterKeys, public testing::WithParamInterface<FormatAnswer> {};

TEST_P(Plus3Format, TheQuestionTakesTheKeyTyped) {
  ASSERT_NO_FATAL_FAILURE(start(spectrum_plus3));
  if (IsSkipped()) return;
  ASSERT_NO_FATAL_FAILURE(ready());
  // A formatted disk put in drive A once in +3 BASIC (at the start it would boot from it).
  const auto disk = media::new_formatted_disk({});
  ASSERT_TRUE(disk.has_value());
  std::optional<std::uint32_t> drive;
  const std::vector<MediaUnitInfo> units = app.running_session()->media_snapshot();
  for (std::uint32_t unit = 0; unit < units.size() && !drive; ++unit) {
    if (units[unit].kind == PLENA_MEDIA_DISK) drive = unit;
  }
  ASSERT_TRUE(drive.has_value());
  ASSERT_TRUE(app.running_session()->send(
      commands::MediaInsert{*drive, Content{PLENA_MEDIA_DISK, "formateado.dsk", *disk, root / "formateado.dsk"}},
      1000));
  ASSERT_TRUE(frames_until(
      app, [&] { return app.running_session()->media_snapshot()[*drive].loaded != 0; }, 50));
  // A program saved on it, which a new format leaves no trace of.
  ASSERT_NO_FATAL_FAILURE(typed("save \"keep\"\n"));
  ASSERT_TRUE(shows_within("0 OK", 1000)) << screen();
  ASSERT_NO_FATAL_FAILURE(typed("format \"a:\"\n"));
  ASSERT_TRUE(shows_within("A to abandon", 500)) << screen();
  type(GetParam().key);
  EXPECT_TRUE(shows_within("0 OK", 3000)) << screen();
  EXPECT_FALSE(shows("A to abandon")) << screen();
  ASSERT_NO_FATAL_FAILURE(typed("cat\n"));
  ASSERT_TRUE(shows_within("free", 1000)) << screen();
  EXPECT_EQ(shows("KEEP"), !GetParam().formats) << screen();
}

INSTANTIATE_TEST_SUITE_P(Answers, Plus3Format, testing::Values(FormatAnswer{"y", true}, FormatAnswer{"a", false}),
                         [](const auto& info) { return std::string(info.param.key); });

// AMSDOS asks "Retry, Ignore or Cancel?" for a drive without a disk, in the firmware's wait
// for a key: `c` cancels the command.
TEST_F(CharacterKeys, TheCpcsDiskQuestionTakesTheKeyTyped) {
  ASSERT_NO_FATAL_FAILURE(start(cpc_6128));
  if (IsSkipped()) return;
  ASSERT_NO_FATAL_FAILURE(ready());
  ASSERT_NO_FATAL_FAILURE(typed("cat\n"));
  ASSERT_TRUE(shows_within("Retry, Ignore or Cancel?", 500)) << screen();
  ASSERT_NO_FATAL_FAILURE(typed("c"));
  EXPECT_TRUE(shows_within("Bad command", 500)) << screen();
}

// A line typed, then EDIT by the PC key the keys help names for it in this mode (Tab): the
// line comes down to be edited, as the machine's own EDIT brings it.
class EditKey : public CharacterKeys, public testing::WithParamInterface<Machine> {};

TEST_P(EditKey, TabBringsTheLineDown) {
  ASSERT_NO_FATAL_FAILURE(start(GetParam()));
  if (IsSkipped()) return;
  ASSERT_NO_FATAL_FAILURE(ready());
  ASSERT_NO_FATAL_FAILURE(typed("10p1\n"));
  // The line in the listing, and once more in the editor's lines at the bottom.
  const auto lines_of_the_program = [&] {
    return std::ranges::count_if(lines(), [](const std::string& line) {
      return line.find("10") != std::string::npos && line.find("PRINT 1") != std::string::npos;
    });
  };
  ASSERT_TRUE(frames_until(
      app, [&] { return lines_of_the_program() == 1; }, 100))
      << screen();
  run_machine_frames(app, 50);
  press(SDL_SCANCODE_TAB, "Tab");
  EXPECT_TRUE(frames_until(
      app, [&] { return lines_of_the_program() == 2; }, 100))
      << screen();
}

INSTANTIATE_TEST_SUITE_P(Keyboards, EditKey, testing::Values(spectrum_48k, zx81),
                         [](const auto& info) { return machine_name(info.param.id); });

}  // namespace
}  // namespace plena::frontend
