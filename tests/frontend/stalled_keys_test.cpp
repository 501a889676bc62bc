// Keys by position while the window stalls: the key held before the stall comes up in it,
// and another is pressed and let go before the window's next pass. Every family's ROM (on
// the MSX, a cartridge reading the rows itself) takes both keys, each once. On the X server
// of the xvfb run the keys are real ones from xdotool; on the other drivers they are the
// events SDL's back end sends, the keys held in SDL's keyboard state as that back end holds
// them.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "cores/cpc/key_echo.hpp"
#include "cores/msx/cbios_machines.hpp"
#include "cores/msx/key_echo.hpp"
#include "cores/spectrum/screen_text.hpp"
#include "cores/zx81_ace/screen_text.hpp"
#include "cores/zx81_ace/zx81_program_lines.hpp"
#include "frontend/screen_cells.hpp"
#include "frontend/window_app_fixture.hpp"
#include "frontend/window_keys.hpp"
#include "media/zx81_tape.hpp"
#include "sdk/plena_core.h"
#include "support/core_host.hpp"
#include "support/shipped_definition.hpp"
#include "support/spectrum_tapes.hpp"
#include "support/testdata.hpp"
#include "support/z80_assembler.hpp"
#include "support/z80_key_scans.hpp"
#include "util/file_io.hpp"

namespace plena::frontend {
namespace {

namespace msx = cores::msx::test;

// Where a case reads what its machine took: the text on its screen, or what the MSX's echo
// cartridge wrote.
enum class Reading { spectrum, zx81, ace, cpc, msx_echo };

struct StallCase {
  const char* machine;
  // Empty for the MSX, whose ROMs C-BIOS stands in for.
  std::vector<const char*> roms;
  const plena_core_api* (*core)();
  Reading reading;
  // What the screen shows once the ROM reads the keyboard.
  const char* ready;
};

void PrintTo(const StallCase& c, std::ostream* out) { *out << c.machine; }

const StallCase spectrum_48k_case{
    "zx-spectrum-48k", {"spectrum.rom"}, plena_core_entry_spectrum, Reading::spectrum, "Sinclair Research"};
const StallCase zx81_case{"zx81", {"zx81b.rom"}, plena_core_entry_zx81_ace, Reading::zx81, "K"};
const StallCase jupiter_ace_case{"jupiter-ace", {"rom-a.z1", "rom-b.z2"}, plena_core_entry_zx81_ace, Reading::ace, "."};
const StallCase cpc_6128_case{"cpc-6128", {"cpc6128.rom", "cpcados.rom"}, plena_core_entry_cpc, Reading::cpc, "Ready"};

std::string stall_case_name(const testing::TestParamInfo<StallCase>& info) {
  std::string name;
  for (const char c : std::string_view(info.param.machine))
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

class StalledWindowKeys : public WindowAppTest, public testing::WithParamInterface<StallCase> {
 protected:
  // The case's machine started, its ROMs in place; `made` gives the content and the text
  // typed at the start, once the ROMs are there (none for neither).
  void start(const std::function<std::optional<std::pair<std::filesystem::path, std::string>>()>& made = {}) {
    const StallCase& c = GetParam();
    const char* driver = std::getenv("SDL_VIDEO_DRIVER");
    x11 = driver != nullptr && std::string_view(driver) == "x11" && std::getenv("DISPLAY") != nullptr;
    if (x11 && std::system("command -v xdotool >/dev/null 2>&1") != 0) PLENA_SKIP_ABSENT() << "xdotool is missing";
    std::optional<std::filesystem::path> content;
    if (c.roms.empty()) {
      if (!msx::write_cbios_stand_ins(root / "bios", test::shipped_definition(c.machine)))
        PLENA_SKIP_ABSENT() << "cbios is not installed";
      const auto cartridge = msx::echo_cartridge(c.machine, msx::RowReading::snsmat_interrupts_on);
      if (!cartridge) PLENA_SKIP_ABSENT() << cartridge.error();
      content = root.write("eco.rom", std::vector<unsigned char>(cartridge->begin(), cartridge->end()));
    } else if (!test::copy_testdata_roms(root / "bios", c.roms)) {
      PLENA_SKIP_ABSENT() << "test data absent: the ROMs of " << c.machine;
    } else {
      rom = *read_file(root / "bios" / c.roms.front(), 1 << 20);
    }
    SessionSetup session = setup(c.machine, content);
    if (made) {
      const auto given = made();
      if (!given) PLENA_SKIP_ABSENT() << "the assembler or zmakebas is missing";
      if (!given->first.empty()) session = setup(c.machine, given->first);
      session.config.type_text = given->second;
    }
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
    ASSERT_TRUE(app.start_machine(std::move(session), false).has_value());
    SDL_ShowWindow(app.host_window().window());
  }

  // The running machine's memory through a state the session saves, loaded into a machine of
  // the same model here; none when the state could not be had.
  std::unique_ptr<test::CoreInstance> machine_now() {
    const StallCase& c = GetParam();
    host = std::make_unique<test::RecordingHost>();
    if (c.roms.empty()) {
      if (!msx::add_cbios_stand_ins(*host, test::shipped_definition(c.machine))) return nullptr;
    } else {
      for (const char* name : c.roms) {
        if (!host->add_rom_file(root.path() / "bios" / name)) return nullptr;
      }
    }
    const auto state = saved_state_now(app, root.path() / fmt::format("check{}.state", ++checks));
    if (!state) return nullptr;
    auto core = std::make_unique<test::CoreInstance>(*c.core(), c.machine, *host, test::shipped_definition(c.machine));
    if (core->status() != PLENA_STATUS_OK ||
        core->api().load_state(core->get(), state->state.data(), state->state.size()) != PLENA_STATUS_OK)
      return nullptr;
    return core;
  }

  // The lines of text the machine shows now (the MSX: one line, what its cartridge echoed).
  std::vector<std::string> lines_now() {
    const Reading reading = GetParam().reading;
    if (reading == Reading::zx81) {
      return screen_cell_lines(app, {rom_glyphs(rom, 0x1E00, 64), media::ZX81_CHARSET, false}, 32, 24);
    }
    if (reading == Reading::cpc) {
      static const std::string printable = [] {
        std::string text;
        for (char c = 0x20; c < 0x7F; ++c) text += c;
        return text;
      }();
      return screen_cell_lines(app, {rom_glyphs(rom, 0x3800 + 0x20 * 8, 0x5F), printable, true}, 40, 25);
    }
    const auto core = machine_now();
    if (!core) return {"(no state)"};
    const auto peek = [&](std::uint16_t address) {
      std::uint8_t value = 0;
      core->api().peek(core->get(), address, &value);
      return value;
    };
    switch (reading) {
      case Reading::spectrum: {
        std::vector<std::uint8_t> screen(6912);
        for (std::uint16_t at = 0; at < screen.size(); ++at) screen[at] = peek(static_cast<std::uint16_t>(0x4000 + at));
        return cores::spectrum::test::screen_text(screen, rom);
      }
      case Reading::ace: return cores::zx81_ace::test::ace_screen_text(peek);
      default:
        // The cartridge points at its text once it runs.
        if (peek(0xE021) != msx::echoed_text >> 8) return {"(not started)"};
        return {msx::echoed_in(peek)};
    }
  }

  // The digits the machine took: the first run of digits in the last line holding text
  // (the line being typed).
  std::string typed_now() {
    const std::vector<std::string> lines = lines_now();
    std::string last;
    for (const std::string& line : lines) {
      if (!line.empty()) last = line;
    }
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    const auto first = std::ranges::find_if(last, digit);
    return std::string(first, std::find_if_not(first, last.end(), digit));
  }

  std::string screen_now() { return cores::zx81_ace::test::joined(lines_now()); }

  // Whether the ROM reads the keyboard, within some seconds of the machine's.
  bool ready() {
    for (int check = 0; check < 80; ++check) {
      const std::string screen = screen_now();
      if (!screen.starts_with("(") && screen.find(GetParam().ready) != std::string::npos) return true;
      run_machine_frames(app, 25);
    }
    return false;
  }

  // A person's key `digit` going down or up, on the host's keyboard.
  void digit_key(char digit, bool down) {
    if (x11) {
      xdotool(fmt::format("{} {}", down ? "keydown" : "keyup", digit));
      return;
    }
    const SDL_Scancode scancode =
        digit == '0' ? SDL_SCANCODE_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (digit - '1'));
    // SDL's back end keeps the key in its keyboard state before it sends the event.
    const_cast<bool*>(SDL_GetKeyboardState(nullptr))[scancode] = down;
    push_key(app, scancode, SDL_KMOD_NONE, down);
  }

  // The window stalls while `first` comes up and `second` goes down and up, a person's
  // quick tap (60 ms later, held 30 ms): its next pass comes late and gets all three at
  // once.
  void stall_with_tap(char first, char second) {
    if (x11) {
      xdotool(fmt::format("keyup {} sleep 0.06 keydown {} sleep 0.03 keyup {} sleep 0.04", first, second, second));
    } else {
      digit_key(first, false);
      SDL_Delay(60);
      digit_key(second, true);
      SDL_Delay(30);
      digit_key(second, false);
      SDL_Delay(40);
    }
    app.run_pass();
  }

  // The ROM reading the keyboard a while, then the machine paused.
  void ready_and_paused() {
    ASSERT_TRUE(ready()) << screen_now();
    run_machine_frames(app, 25);
    ASSERT_NO_FATAL_FAILURE(pause());
  }

  // The machine paused, as the Pause key pauses it.
  void pause() {
    app.run_hotkey(config::HotkeyAction::pause);
    for (int pass = 0; pass < 100'000 && !app.pace().paused() && !app.run_error(); ++pass) {
      app.run_pass();
      SDL_Delay(1);
    }
    ASSERT_TRUE(app.pace().paused());
  }

  // Exactly `frames` frames of the paused machine, as its frame advance runs one, with the
  // window's passes on time meanwhile: however loaded the host, a key is held for the
  // machine's frames the test means, never long enough for a ROM to repeat it.
  void run_frames(std::uint64_t frames) {
    const auto frame_now = [&] { return app.running_session()->frame_buffers.front_frame().frame; };
    const std::uint64_t until = frame_now() + frames;
    ASSERT_TRUE(app.running_session()->send(commands::RunFrames{frames, true, std::nullopt}, 1000));
    for (int pass = 0; pass < 100'000 && frame_now() < until && !app.run_error(); ++pass) {
      app.run_pass();
      SDL_Delay(1);
    }
    ASSERT_GE(frame_now(), until);
  }

  // Passes until the machine's keyboard port holds a key: the host's key event has come.
  void until_a_key_is_held() {
    const auto held = [&] {
      const std::lock_guard lock(app.running_session()->input_mutex);
      const plena_input_state& port = app.running_session()->input_block.ports[*app.machine_input().keyboard_port()];
      return std::ranges::any_of(port.keys, [](std::uint8_t bits) { return bits != 0; });
    };
    for (int pass = 0; pass < 100'000 && !held(); ++pass) {
      app.run_pass();
      SDL_Delay(1);
    }
    ASSERT_TRUE(held());
  }

  // Runs until the machine shows `expected` (or a while longer); what it shows then.
  std::string typed_when(const std::string& expected) {
    std::string typed;
    for (int check = 0; check < 10 && typed != expected; ++check) {
      run_frames(10);
      typed = typed_now();
    }
    return typed;
  }

  void xdotool(const std::string& action) {
    const auto id = SDL_GetNumberProperty(SDL_GetWindowProperties(app.host_window().window()),
                                          SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0);
    ASSERT_NE(id, 0);
    ASSERT_EQ(std::system(fmt::format("xdotool windowfocus --sync {} {}", id, action).c_str()), 0) << action;
  }

  WindowApp app{launcher, std::nullopt, WindowOptions{"Plenumbra", {}, {}, false, "0.1.0", {}, false}, logger,
                hooks.window_hooks()};
  bool x11 = false;
  std::vector<std::uint8_t> rom;
  std::unique_ptr<test::RecordingHost> host;
  int checks = 0;
};

// Digits 1 to 8, each held until the window stalls and let go in the stall, where the digit
// five on from it is tapped: the ROM gets the one let go up for as long as it takes to see a
// key go (the ZX81's debounce, the Ace's wait for the key before to go) before the tap, so
// it takes all sixteen, in order.
TEST_P(StalledWindowKeys, ATapInTheStallThatLetsTheKeyBeforeGoIsTakenToo) {
  ASSERT_NO_FATAL_FAILURE(start());
  if (IsSkipped()) return;
  // The machine runs the frames the test counts out, and stands still during each stall as
  // it does when the whole process is stopped.
  ASSERT_NO_FATAL_FAILURE(ready_and_paused());

  std::string expected;
  for (char first = '1'; first <= '8'; ++first) {
    const char second = static_cast<char>('0' + (first - '0' + 5) % 10);
    expected += {first, second};
    // Held for a few of the machine's frames with the window's passes on time: the ROM
    // takes it before the stall.
    digit_key(first, true);
    ASSERT_NO_FATAL_FAILURE(until_a_key_is_held());
    ASSERT_NO_FATAL_FAILURE(run_frames(6));
    stall_with_tap(first, second);
    ASSERT_NO_FATAL_FAILURE(run_frames(20));
  }
  EXPECT_EQ(typed_when(expected), expected) << screen_now();
}

// The window's keys at a person's pace, counted in the machine's frames.
class PacedWindowKeys : public StalledWindowKeys {
 protected:
  static SDL_Scancode digit_scancode(char digit) {
    return digit == '0' ? SDL_SCANCODE_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (digit - '1'));
  }

  // The key goes down or up, and the window's passes go on until its event came.
  void key_event_in(char digit, bool down) {
    digit_key(digit, down);
    const SDL_Scancode scancode = digit_scancode(digit);
    for (int pass = 0; pass < 100'000 && SDL_GetKeyboardState(nullptr)[scancode] != down; ++pass) {
      app.run_pass();
      SDL_Delay(1);
    }
    app.run_pass();
    ASSERT_EQ(SDL_GetKeyboardState(nullptr)[scancode], down);
  }
};

// Digits tapped as a typist taps them, each held 40 to 120 ms with 20 to 60 ms before the
// next, the same key twice running among them: the ROM takes every one, in order, though
// the person's gap is shorter than the one its keyboard routine needs.
TEST_P(PacedWindowKeys, KeysAtATypistsPaceAllArriveInOrder) {
  ASSERT_NO_FATAL_FAILURE(start());
  if (IsSkipped()) return;
  ASSERT_NO_FATAL_FAILURE(ready_and_paused());

  const std::string text = "1123345567788";
  constexpr std::uint64_t holds[] = {2, 4, 6, 3, 5};
  constexpr std::uint64_t gaps[] = {2, 1, 3};
  for (std::size_t n = 0; n < text.size(); ++n) {
    ASSERT_NO_FATAL_FAILURE(key_event_in(text[n], true));
    ASSERT_NO_FATAL_FAILURE(run_frames(holds[n % std::size(holds)]));
    ASSERT_NO_FATAL_FAILURE(key_event_in(text[n], false));
    ASSERT_NO_FATAL_FAILURE(run_frames(gaps[n % std::size(gaps)]));
  }
  EXPECT_EQ(typed_when(text), text) << screen_now();
}

INSTANTIATE_TEST_SUITE_P(Keyboards, PacedWindowKeys,
                         testing::Values(spectrum_48k_case, zx81_case, jupiter_ace_case, cpc_6128_case),
                         stall_case_name);

// A tap the window has seen go down, then a window that stalls while the machine runs far
// ahead of the host's clock (as one catching up does, here a run of frames without sound):
// the person let the key go 80 ms after the press, and the machine holds it no longer, so
// the ROM types the key once instead of repeating it.
TEST_P(PacedWindowKeys, ATapWhileTheMachineRunsAheadIsOneKey) {
  ASSERT_NO_FATAL_FAILURE(start());
  if (IsSkipped()) return;
  ASSERT_NO_FATAL_FAILURE(ready_and_paused());

  const auto key_at = [&](bool down, std::uint64_t at_ns) {
    if (x11) {
      digit_key('1', down);
      return;
    }
    const_cast<bool*>(SDL_GetKeyboardState(nullptr))[SDL_SCANCODE_1] = down;
    SDL_Event event{};
    event.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
    event.key.timestamp = at_ns;
    event.key.windowID = SDL_GetWindowID(app.host_window().window());
    event.key.scancode = SDL_SCANCODE_1;
    event.key.key = SDLK_1;
    event.key.down = down;
    ASSERT_TRUE(SDL_PushEvent(&event));
  };
  const std::uint64_t pressed = SDL_GetTicksNS();
  key_at(true, pressed);
  for (int pass = 0; pass < 100'000 && !SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_1]; ++pass) {
    app.run_pass();
    SDL_Delay(1);
  }
  app.run_pass();
  // The window stalls: no pass while the machine runs 200 frames as fast as it can, the key
  // coming up 80 ms into the stall.
  const auto frame_now = [&] { return app.running_session()->frame_buffers.front_frame().frame; };
  const std::uint64_t until = frame_now() + 200;
  ASSERT_TRUE(app.running_session()->send(commands::RunFrames{200, true, std::nullopt}, 1000));
  SDL_Delay(80);
  key_at(false, pressed + 80'000'000);
  SDL_Delay(1500);
  for (int pass = 0; pass < 100'000 && frame_now() < until && !app.run_error(); ++pass) {
    app.run_pass();
    SDL_Delay(1);
  }
  ASSERT_GE(frame_now(), until);
  ASSERT_NO_FATAL_FAILURE(run_frames(50));
  EXPECT_EQ(typed_now(), "1") << screen_now();
}

// The Spectrum's keyboard by character: the symbols its E mode types go to the machine's
// typing as a typed text's do, and the line keeps them.
class SymbolWindowKeys : public PacedWindowKeys {};

TEST_P(SymbolWindowKeys, CharacterModeTypesTheExtendedModeSymbols) {
  ASSERT_NO_FATAL_FAILURE(start());
  if (IsSkipped()) return;
  ASSERT_TRUE(ready()) << screen_now();
  ASSERT_TRUE(choose_keyboard_by_character(app));
  run_machine_frames(app, 25);

  // E in keyword mode is REM, as a person types it.
  type_quickly(app, "10eA[]{~\\|}B\n");
  // The listing marks the current line with > after its number.
  const std::string line = "10>REM A[]{~\\|}B";
  EXPECT_TRUE(typing_ends(app, 3000)) << "characters left in the queue: " << app.machine_input().typing_queued();
  run_machine_frames(app, 50);
  EXPECT_NE(screen_now().find(line), std::string::npos) << screen_now();
}

INSTANTIATE_TEST_SUITE_P(Keyboards, SymbolWindowKeys, testing::Values(spectrum_48k_case), stall_case_name);

// The keyboard by character, typing into the ROM's editor.
class QueuedStateKeys : public PacedWindowKeys {
 protected:
  // The slot's key pressed, F2 to save and F4 to load, as the person presses it.
  void slot_key(config::HotkeyAction action) {
    if (x11) {
      xdotool(action == config::HotkeyAction::save_state ? "key F2" : "key F4");
    } else {
      app.run_hotkey(action);
    }
  }
};

// A state saved with F2 while the typing queue types digits into the editor, and loaded with
// F4 once they are all in, holds the digits typed by then, the one under way among them, and
// types none of them again: the 0, typed last and nowhere before, never shows early.
TEST_P(QueuedStateKeys, AStateSavedMidTextAndLoadedTypesEachCharacterOnce) {
  ASSERT_NO_FATAL_FAILURE(start());
  if (IsSkipped()) return;
  ASSERT_TRUE(ready()) << screen_now();
  ASSERT_TRUE(choose_keyboard_by_character(app));
  run_machine_frames(app, 25);

  const std::string text = "1234567891234567890";
  if (x11) {
    xdotool("type --delay 40 " + text);
  } else {
    type_quickly(app, text, true);
  }
  std::string saved;
  for (int check = 0; check < 200 && saved.size() < 6; ++check) {
    run_machine_frames(app, 2);
    saved = typed_now();
  }
  ASSERT_GE(saved.size(), 6u) << screen_now();
  const auto slot = app.slots().path(app.content().current().content_name, app.slots().chosen());
  std::filesystem::remove(slot);
  slot_key(config::HotkeyAction::save_state);
  ASSERT_TRUE(frames_until(
      app, [&] { return std::filesystem::exists(slot); }, 100));
  ASSERT_GT(app.machine_input().typing_queued(), 0u) << "the text ended before the save";
  ASSERT_TRUE(typing_ends(app, 3000)) << "characters left in the queue: " << app.machine_input().typing_queued();
  run_machine_frames(app, 10);
  ASSERT_EQ(typed_now(), text) << screen_now();

  slot_key(config::HotkeyAction::load_state);
  run_machine_frames(app, 10);
  ASSERT_TRUE(typing_ends(app, 500));
  run_machine_frames(app, 50);
  const std::string loaded = typed_now();
  EXPECT_TRUE(text.starts_with(loaded) && loaded.size() >= saved.size())
      << "saved at \"" << saved << "\", loaded \"" << loaded << "\"\n"
      << screen_now();
  app.finish_session();
  std::filesystem::remove(slot);
}

INSTANTIATE_TEST_SUITE_P(Keyboards, QueuedStateKeys, testing::Values(spectrum_48k_case, zx81_case, cpc_6128_case),
                         stall_case_name);

// A program of each family that looks at the whole keyboard through its port every `looks`
// frames with the interrupts off, as a game does: once it saw every key up, the next key it
// finds down gets its number (1 up) written after a count at `buffer`, which two bytes
// before it mark as the program's (0xA5, 0x5A).
struct KeyReaderCode {
  unsigned origin;
  unsigned buffer;
  // Turns of a 26-cycle loop (7 us on the CPC) that last one of the machine's frames.
  unsigned frame_turns;
  std::string_view setup;
  std::string_view scan;  // the key's number in E and A, Z when none is down
};

// The CPC's ten rows through the PPI, set up by cpc_keyboard_setup.
constexpr std::string_view cpc_scan = R"(
        ld de,0x4001
crow:   ld b,0xf6
        out (c),d
        ld b,0xf4
        in a,(c)
        cpl
        or a
        jr nz,cbit
        ld a,e
        add a,8
        ld e,a
        inc d
        ld a,d
        cp 0x4a
        jr nz,crow
        xor a
        ret
cbit:   rrca
        jr c,cgot
        inc e
        jr cbit
cgot:   ld a,e
        or a
        ret
)";

KeyReaderCode key_reader_code(Reading reading) {
  switch (reading) {
    case Reading::spectrum: return {32768, 0x9000, 2688, "", test::sinclair_row_scan};
    case Reading::zx81: return {16514, 0x7000, 2500, "", test::sinclair_row_scan};
    case Reading::ace: return {0x8000, 0x9000, 2496, "", test::sinclair_row_scan};
    default: return {0x9000, 0x9800, 2852, test::cpc_keyboard_setup, cpc_scan};
  }
}

std::string key_reader_source(const KeyReaderCode& code, unsigned looks) {
  return fmt::format(R"(
        org {0}
        di
{3}
        ld hl,0x5AA5
        ld ({1}-2),hl
        xor a
        ld ({1}),a
        ld hl,{1}+1
        ld (next),hl
up:     call look
        jr nz,up
down:   call look
        jr z,down
        ld hl,(next)
        ld (hl),e
        inc hl
        ld (next),hl
        ld hl,{1}
        inc (hl)
        jr up
look:   ld b,{2}
frame:  push bc
        ld bc,{4}
wait:   dec bc
        ld a,b
        or c
        jr nz,wait
        pop bc
        djnz frame
{5}
next:   dw 0
)",
                     code.origin, code.buffer, looks, code.setup, code.frame_turns, code.scan);
}

// The key reader as a content to start with and what is typed to run it, `text` after;
// none without the assembler or zmakebas.
std::optional<std::pair<std::filesystem::path, std::string>> key_reader_start(const test::TempDir& root,
                                                                              Reading reading, unsigned looks,
                                                                              const std::string& text) {
  const KeyReaderCode code = key_reader_code(reading);
  const std::string source = key_reader_source(code, looks);
  const auto image = test::assemble_z80(source);
  if (!image) return std::nullopt;
  const std::vector<std::uint8_t> bytes(image->begin() + code.origin, image->end());
  switch (reading) {
    case Reading::spectrum: {
      const auto tape = test::code_tape(root, bytes, fmt::format("lector{}", looks));
      if (!tape) return std::nullopt;
      return std::pair{*tape, "j\"\"\n" + text};
    }
    case Reading::zx81: {
      namespace zx81 = cores::zx81_ace::test;
      namespace token = cores::zx81_ace::test::zx81_token;
      // 1 REM <code> / 10 FAST / 20 RAND USR 16514, loaded by LOAD "" and run by RUN.
      const zx81::Zx81Bytes file = zx81::zx81_program_file_with({
          zx81::zx81_line(1, {{token::rem}, zx81::Zx81Bytes(bytes.begin(), bytes.end())}),
          zx81::zx81_line(10, {{token::fast}}),
          zx81::zx81_line(20, {{token::rand, token::usr}, zx81::zx81_number(code.origin)}),
      });
      const auto program =
          root.write(fmt::format("lector{}.p", looks), std::vector<unsigned char>(file.begin(), file.end()));
      return std::pair{program, "j\"\"\nr\n" + text};
    }
    case Reading::ace: {
      // Stored byte by byte by a word, last byte first, then called.
      std::string pushed;
      for (auto at = bytes.rbegin(); at != bytes.rend(); ++at) pushed += fmt::format("{} ", *at);
      return std::pair{
          std::filesystem::path{},
          fmt::format(": P 0 DO {0} I + C! LOOP ;\n{1}{2} P\n{0} CALL\n", code.origin, pushed, bytes.size()) + text};
    }
    default: {
      const std::string program = cores::cpc::test::poked_code_program(source, "");
      if (program.empty()) return std::nullopt;
      return std::pair{std::filesystem::path{}, program + text};
    }
  }
}

// The keyboard by position while the start-up text is typed into a program reading the
// port itself.
struct HeldKey;

class HeldWhileTypedKeys : public StalledWindowKeys {
 protected:
  void check_held(const HeldKey& held);

  // The numbers the reader wrote; nothing before it ran or without a state.
  std::optional<std::vector<std::uint8_t>> read_keys(unsigned buffer) {
    const auto core = machine_now();
    if (!core) return std::nullopt;
    const auto peek = [&](unsigned address) {
      std::uint8_t value = 0;
      core->api().peek(core->get(), static_cast<std::uint16_t>(address), &value);
      return value;
    };
    if (peek(buffer - 2) != 0xA5 || peek(buffer - 1) != 0x5A) return std::nullopt;
    std::vector<std::uint8_t> keys;
    for (unsigned i = 0; i < peek(buffer); ++i) keys.push_back(peek(buffer + 1 + i));
    return keys;
  }

  // The person's key down for `seconds` (Z unless told), the window's passes going on
  // meanwhile.
  void hold_key(double seconds, SDL_Scancode scancode = SDL_SCANCODE_Z, const char* x11_name = "z") {
    const auto key = [&](bool down) {
      if (x11) {
        xdotool(fmt::format("{} {}", down ? "keydown" : "keyup", x11_name));
        return;
      }
      const_cast<bool*>(SDL_GetKeyboardState(nullptr))[scancode] = down;
      push_key(app, scancode, SDL_KMOD_NONE, down);
    };
    key(true);
    const std::uint64_t until = SDL_GetTicksNS() + static_cast<std::uint64_t>(seconds * 1e9);
    while (SDL_GetTicksNS() < until && !app.run_error()) {
      app.run_pass();
      SDL_Delay(1);
    }
    key(false);
  }
};

// A key the person holds while the start-up text is typed into a reader looking every `looks`
// frames: the machine gets it once the text has ended, as a press of its own that the reader
// takes after the text's keys (`number`, its number for the reader, once and last).
struct HeldKey {
  unsigned looks;
  double seconds;
  const char* text;  // leaves keys to type after the hold, at the reader's pace
  SDL_Scancode scancode;
  const char* x11_name;
  std::uint8_t number;
  bool by_character = false;
};

void HeldWhileTypedKeys::check_held(const HeldKey& held) {
  const unsigned buffer = key_reader_code(GetParam().reading).buffer;
  ASSERT_NO_FATAL_FAILURE(start([&] { return key_reader_start(root, GetParam().reading, held.looks, held.text); }));
  if (IsSkipped()) return;
  if (held.by_character) {
    ASSERT_TRUE(choose_keyboard_by_character(app));
  }
  // The program goes in and runs as fast as the machine can, frames counted out, until the
  // reader took the text's first key.
  ASSERT_NO_FATAL_FAILURE(pause());
  std::optional<std::vector<std::uint8_t>> keys;
  for (int check = 0; check < 400 && (!keys || keys->empty()); ++check) {
    ASSERT_NO_FATAL_FAILURE(run_frames(keys ? 10 : 50));
    keys = read_keys(buffer);
  }
  ASSERT_TRUE(keys && !keys->empty()) << "the reader took no key";
  ASSERT_EQ(app.running_session()->typing_snapshot().outcome, TypingOutcome::running) << "the text already ended";
  // At the machine's own pace while the person holds the key, then as fast as it can.
  app.run_hotkey(config::HotkeyAction::pause);
  hold_key(held.seconds, held.scancode, held.x11_name);
  inside(app).pace().change_speed(0);
  const std::size_t expected = std::string_view(held.text).size() + 1;
  for (int check = 0; check < 200 && keys && keys->size() < expected; ++check) {
    run_machine_frames(app, 25);
    keys = read_keys(buffer);
  }
  ASSERT_TRUE(keys) << "the reader is gone";
  ASSERT_EQ(keys->size(), expected) << fmt::format("{}", fmt::join(*keys, " "));
  EXPECT_EQ(std::ranges::count(*keys, held.number), 1);
  EXPECT_EQ(keys->back(), held.number);
  app.finish_session();
}

// Z held 0.7 s and 3 s, by position, into readers looking every 2 and every 25 frames.
TEST_P(HeldWhileTypedKeys, AKeyHeldWhileTheTextIsTypedReachesTheProgramAfterIt) {
  const Reading reading = GetParam().reading;
  // Z's number for the reader: the key after CAPS SHIFT (the ZX81's SHIFT), after SHIFT and
  // SYMBOL SHIFT on the Ace, the CPC's key 71.
  const std::uint8_t z = reading == Reading::cpc ? 72 : reading == Reading::ace ? 3 : 2;
  const HeldKey holds[] = {
      {2, 0.7, "qwertyuiop", SDL_SCANCODE_Z, "z", z},
      {2, 3, "qwertyuiopasdfghjkl", SDL_SCANCODE_Z, "z", z},
      {25, 0.7, "qwer", SDL_SCANCODE_Z, "z", z},
      {25, 3, "qwerty", SDL_SCANCODE_Z, "z", z},
  };
  for (const HeldKey& held : holds) {
    SCOPED_TRACE(fmt::format("a look every {} frames, Z held {} s", held.looks, held.seconds));
    ASSERT_NO_FATAL_FAILURE(check_held(held));
  }
}

// In character mode a key that types no character and finds nothing queued before it goes to
// the machine's keyboard as by position: Home (GRAPHICS, the shift first for the reader) on
// the Sinclair machines and the Ace, End (COPY, key 9) on the CPC.
TEST_P(HeldWhileTypedKeys, AKeyWithNoCharacterHeldWhileTheTextIsTypedByCharacterReachesTheProgramAfterIt) {
  const bool cpc = GetParam().reading == Reading::cpc;
  const HeldKey held{2,
                     0.7,
                     "qwertyuiop",
                     cpc ? SDL_SCANCODE_END : SDL_SCANCODE_HOME,
                     cpc ? "End" : "Home",
                     cpc ? std::uint8_t{10} : std::uint8_t{1},
                     true};
  ASSERT_NO_FATAL_FAILURE(check_held(held));
}

INSTANTIATE_TEST_SUITE_P(Keyboards, HeldWhileTypedKeys,
                         testing::Values(spectrum_48k_case, zx81_case, jupiter_ace_case, cpc_6128_case),
                         stall_case_name);

INSTANTIATE_TEST_SUITE_P(Keyboards, StalledWindowKeys,
                         testing::Values(spectrum_48k_case, zx81_case, jupiter_ace_case, cpc_6128_case,
                                         StallCase{"msx-vg8020", {}, plena_core_entry_msx, Reading::msx_echo, ""}),
                         stall_case_name);

}  // namespace
}  // namespace plena::frontend
