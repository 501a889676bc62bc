// Typing in the window in the "by character" keyboard mode: what the person types goes
// through the window's typing queue into the machine's own typing, so lines typed one right
// after another are all stored, whatever the machine is busy with when the keys come.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cores/msx/key_echo.hpp"
#include "cores/zx81_ace/screen_text.hpp"
#include "frontend/window_app_fixture.hpp"
#include "frontend/window_keys.hpp"
#include "sdk/plena_core.h"
#include "support/core_host.hpp"
#include "support/shipped_definition.hpp"
#include "support/testdata.hpp"
#include "ui/bars.hpp"

namespace plena::frontend {
namespace {

namespace msx = cores::msx::test;

// How a family keeps its BASIC program in memory.
enum class ProgramForm { spectrum, zx81, cpc };

// Characters typed quickly, then a key combination for the machine's keyboard (none when
// its key is unknown).
struct DirectStep {
  const char* typed;
  KeyCombination combination;
};

constexpr KeyCombination shift_backspace{SDL_SCANCODE_LSHIFT, SDL_SCANCODE_BACKSPACE};
constexpr KeyCombination shift_left{SDL_SCANCODE_LSHIFT, SDL_SCANCODE_LEFT};
constexpr KeyCombination control_r{SDL_SCANCODE_LCTRL, SDL_SCANCODE_R};
constexpr KeyCombination control_left{SDL_SCANCODE_LCTRL, SDL_SCANCODE_LEFT};

// One machine of the table: its ROMs, what a person types on it for the three lines, and
// how its program reads back.
struct TypingCase {
  const char* machine;
  std::vector<const char*> roms;
  const plena_core_api* (*core)();
  ProgramForm form;
  // The 128K starts in its menu: a one-line program typed by the machine's BASIC typer
  // takes it into 128 BASIC first, as a person's menu choice would.
  const char* program_first;
  // The 48K and the ZX81 take a keyword from one key; the others spell it.
  const char* typed;
  const char* stored;
  // A line corrected while it is typed: '\b' is the PC's Backspace, "\x1d" and "\x1c" its
  // cursor keys left and right.
  const char* corrected;
  const char* corrected_stored;
  // Symbols and capitals the PC types with Shift, each with its Shift key pressed and let
  // go around it as a person types, while the characters before still wait.
  const char* symbols;
  const char* symbols_stored;
  // Keys for the machine's own keyboard, each pressed behind characters that still wait,
  // and the lines they leave.
  std::vector<DirectStep> direct = {};
  const char* direct_stored = "";
};

void PrintTo(const TypingCase& c, std::ostream* out) { *out << c.machine; }

std::string case_name(const testing::TestParamInfo<TypingCase>& info) {
  std::string name;
  for (const char c : std::string_view(info.param.machine))
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

const std::vector<TypingCase>& typing_cases() {
  static const std::vector<TypingCase> cases = {
      {"zx81",
       {"zx81b.rom"},
       plena_core_entry_zx81_ace,
       ProgramForm::zx81,
       nullptr,
       "10p1\n20p2\n30p3\n",
       "10 PRINT1|20 PRINT2|30 PRINT3",
       "10p12\b4\x1d"
       "3\x1c"
       "5\n",
       "10 PRINT1345",
       "50p\"HI, $*<>=()\";(1<2)=(3>2)\n",
       "50 PRINT\"HI,$*<>=()\";(1<2)=(3>2)",
       // Shift with RUBOUT and with the cursor keys is the machine's SHIFT with them.
       {{"10p12", shift_backspace}, {"4\n20p12", shift_left}, {"3\n", {}}},
       "10 PRINT14|20 PRINT132"},
      {"zx-spectrum-48k",
       {"spectrum.rom"},
       plena_core_entry_spectrum,
       ProgramForm::spectrum,
       nullptr,
       "10p1\n20p2\n30p3\n",
       "10 PRINT1|20 PRINT2|30 PRINT3",
       "10p12\b4\x1d"
       "3\x1c"
       "5\n",
       "10 PRINT1345",
       "50p\"Hello, World!\";\"$*<>=()\":p(1<2)=(3>2)\n",
       "50 PRINT\"Hello,World!\";\"$*<>=()\":PRINT(1<2)=(3>2)",
       // Ctrl is SYMBOL SHIFT: Ctrl+R types '<'.
       {{"10p12", shift_backspace}, {"4\n20p12", shift_left}, {"3\n30p1", control_r}, {"2\n", {}}},
       "10 PRINT14|20 PRINT132|30 PRINT1<2"},
      {"zx-spectrum-128k",
       {"zx128_0.rom", "zx128_1.rom"},
       plena_core_entry_spectrum,
       ProgramForm::spectrum,
       "1 REM GO\n",
       "10 PRINT 1\n20 PRINT 2\n30 PRINT 3\n",
       "1 REMGO|10 PRINT1|20 PRINT2|30 PRINT3",
       "10 PRINT 12\b4\x1d"
       "3\x1c"
       "5\n",
       "1 REMGO|10 PRINT1345",
       // Its editor makes a token of "<>" even inside a string, as the machine does for a person.
       "50 PRINT \"Hello, World!\";\"$*=<()>\":PRINT (1<2)=(3>2)\n",
       "1 REMGO|50 PRINT\"Hello,World!\";\"$*=<()>\":PRINT(1<2)=(3>2)",
       {{"10 PRINT 12", shift_backspace}, {"4\n20 PRINT 12", shift_left}, {"3\n30 PRINT 1", control_r}, {"2\n", {}}},
       "1 REMGO|10 PRINT14|20 PRINT132|30 PRINT1<2"},
      {"cpc-6128",
       {"cpc6128.rom", "cpcados.rom"},
       plena_core_entry_cpc,
       ProgramForm::cpc,
       nullptr,
       "10 print 1\n20 print 2\n30 print 3\n",
       "10 PRINT1|20 PRINT2|30 PRINT3",
       "10 print 12\b4\x1d"
       "3\x1c"
       "5\n",
       "10 PRINT1345",
       "50 print \"Hello, World!\";\"$*<>=()\":print (1<2)=(3>2)\n",
       "50 PRINT\"Hello,World!\";\"$*<>=()\":PRINT(1<2)=(3>2)",
       // CONTROL with the cursor left goes to the start of the line.
       {{"0 print 2", control_left}, {"1\n20 print 12", shift_backspace}, {"4\n", {}}},
       "10 PRINT2|20 PRINT14"},
  };
  return cases;
}

// A byte of the machine's memory where its BASIC keeps the program: the processor's view on
// the Sinclairs; on the CPC the first RAM bank itself, which the firmware's ROM hides from
// the processor's view while it runs.
struct ProgramMemory {
  const test::CoreInstance& core;
  ProgramForm form;

  std::uint8_t operator[](std::uint32_t address) const {
    std::uint8_t value = 0;
    if (form == ProgramForm::cpc) {
      plena_memory_view ram{};
      if (core.api().memory(core.get(), PLENA_MEMORY_SYSTEM_RAM, &ram) == PLENA_STATUS_OK && address < ram.size)
        value = ram.data[address];
    } else {
      core.api().peek(core.get(), address, &value);
    }
    return value;
  }
  std::uint16_t word(std::uint32_t address) const {
    return static_cast<std::uint16_t>((*this)[address] | (*this)[address + 1] << 8);
  }
};

// A line's text with PRINT and REM named, a number's hidden form and spaces left out.
std::string line_text(const ProgramMemory& memory, std::uint32_t from, std::uint32_t end) {
  std::string text;
  for (std::uint32_t at = from; at < end; ++at) {
    const std::uint8_t byte = memory[at];
    switch (memory.form) {
      case ProgramForm::spectrum:
        if (byte == 0x0E) {
          at += 5;
        } else if (byte == 0xF5) {
          text += "PRINT";
        } else if (byte == 0xEA) {
          text += "REM";
        } else if (byte > 0x20 && byte < 0x80) {
          text += static_cast<char>(byte);
        } else if (byte != 0x20) {
          text += fmt::format("{{{:02X}}}", byte);
        }
        break;
      case ProgramForm::zx81:
        if (byte == 0x7E) {
          at += 5;
        } else if (byte == 0xF5) {
          text += "PRINT";
        } else if (byte == 0xEA) {
          text += "REM";
        } else if (byte >= 0x1C && byte <= 0x25) {
          text += static_cast<char>('0' + byte - 0x1C);
        } else if (byte >= 0x26 && byte <= 0x3F) {
          text += static_cast<char>('A' + byte - 0x26);
        } else if (byte >= 0x0B && byte <= 0x1B) {
          text += "\"#$:?()><=+-*/;,."[byte - 0x0B];
        } else if (byte != 0x00) {
          text += fmt::format("{{{:02X}}}", byte);
        }
        break;
      case ProgramForm::cpc:
        // Locomotive BASIC keeps the numbers 0 to 9 as one byte each from 0x0E, those up to
        // 255 as 0x19 and a byte, and those up to 32767 as 0x1A and a word.
        if (byte >= 0x0E && byte <= 0x17) {
          text += static_cast<char>('0' + byte - 0x0E);
        } else if (byte == 0x19) {
          text += std::to_string(memory[++at]);
        } else if (byte == 0x1A) {
          text += std::to_string(memory.word(at + 1));
          at += 2;
        } else if (byte == 0xBF) {
          text += "PRINT";
        } else if (byte == 0xC5) {
          text += "REM";
        } else if (byte == 0x01) {
          text += ':';
        } else if (byte >= 0xEE && byte <= 0xF7) {
          // The operators Locomotive BASIC keeps as tokens outside strings.
          constexpr std::array<std::string_view, 10> operators = {">", "=", ">=", "<", "<>", "<=", "+", "-", "*", "/"};
          text += operators[byte - 0xEE];
        } else if (byte > 0x20 && byte < 0x80) {
          text += static_cast<char>(byte);
        } else if (byte != 0x20) {
          text += fmt::format("{{{:02X}}}", byte);
        }
        break;
    }
  }
  return text;
}

// The program in a machine's memory as "number text" lines joined by '|'.
std::string stored_program(const ProgramMemory& memory) {
  std::string program;
  const auto add = [&](std::uint32_t number, std::string text) {
    program += fmt::format("{}{} {}", program.empty() ? "" : "|", number, text);
  };
  if (memory.form == ProgramForm::cpc) {
    // Each line: its length and number (little-endian), the tokens, a zero; length 0 ends.
    for (std::uint32_t at = 0x0170, lines = 0; lines < 100; ++lines) {
      const std::uint16_t length = memory.word(at);
      if (length < 5) break;
      add(memory.word(at + 2), line_text(memory, at + 4, at + length - 1));
      at += length;
    }
    return program;
  }
  // Sinclair: the number big-endian, the length of the rest little-endian, the text, and
  // the end of line; the program runs from PROG to VARS (the ZX81: from 0x407D to D_FILE).
  const bool zx81 = memory.form == ProgramForm::zx81;
  std::uint32_t at = zx81 ? 0x407D : memory.word(23635);
  const std::uint32_t end = zx81 ? memory.word(0x400C) : memory.word(23627);
  for (int lines = 0; at + 4 <= end && lines < 100; ++lines) {
    const std::uint32_t number = memory[at] << 8 | memory[at + 1];
    const std::uint16_t length = memory.word(at + 2);
    add(number, line_text(memory, at + 4, at + 4 + length - 1));
    at += 4 + length;
  }
  return program;
}

// A machine of a case's model run here beside the window's, its core absent with the reason.
struct Machine {
  test::RecordingHost host;
  std::unique_ptr<test::CoreInstance> core;
  std::string error;
};

class WindowTyping : public WindowAppTest, public testing::WithParamInterface<TypingCase> {
 protected:
  void start() {
    std::filesystem::create_directories(root.path() / "bios");
    for (const char* name : GetParam().roms) {
      const auto file = test::testdata_file(std::filesystem::path("roms") / name);
      if (!file) PLENA_SKIP_ABSENT() << "test data absent: roms/" << name;
      std::filesystem::copy_file(*file, root.path() / "bios" / name);
    }
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
    ASSERT_TRUE(start_typing_by_character(app, setup(GetParam().machine)));
    if (const char* first = GetParam().program_first) {
      ASSERT_TRUE(app.running_session()->send(commands::BasicLoad{first, TypingOptions{}}, 1000));
      ASSERT_TRUE(frames_until(
          app, [&] { return app.running_session()->typing_snapshot().outcome == TypingOutcome::done; }, 3000))
          << "the first line never went in";
    }
  }

  // start() on the X server of the xvfb run, for xdotool to type into; `x11_window` is then
  // the window's number there.
  void start_on_x11() {
    const char* driver = std::getenv("SDL_VIDEO_DRIVER");
    if (!driver || std::string_view(driver) != "x11" || !std::getenv("DISPLAY")) {
      GTEST_SKIP() << "needs the X server of the xvfb run";
    }
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) PLENA_SKIP_ABSENT() << "xdotool is missing";
    ASSERT_NO_FATAL_FAILURE(start());
    if (IsSkipped()) return;
    x11_window = SDL_GetNumberProperty(SDL_GetWindowProperties(app.host_window().window()),
                                       SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0);
    ASSERT_NE(x11_window, 0);
  }

  // A fresh machine of the case's model, its core or why there is none.
  std::unique_ptr<Machine> fresh_machine() const {
    auto machine = std::make_unique<Machine>();
    for (const char* name : GetParam().roms) {
      if (!machine->host.add_rom_file(root.path() / "bios" / name)) {
        machine->error = "(no ROM)";
        return machine;
      }
    }
    machine->core = std::make_unique<test::CoreInstance>(*GetParam().core(), GetParam().machine, machine->host,
                                                         test::shipped_definition(GetParam().machine));
    if (machine->core->status() != PLENA_STATUS_OK) {
      machine->error = "(no core: " + machine->core->error() + ")";
      machine->core.reset();
    }
    return machine;
  }

  // The running machine as it stands now, through a state the session saves.
  std::unique_ptr<Machine> machine_now() {
    auto machine = fresh_machine();
    const auto fail = [&](std::string why) {
      machine->error = std::move(why);
      machine->core.reset();
      return std::move(machine);
    };
    if (!machine->core) return machine;
    const auto state = saved_state_now(app, root.path() / fmt::format("check{}.state", ++checks));
    if (!state) return fail(state.error());
    const test::CoreInstance& core = *machine->core;
    if (core.api().load_state(core.get(), state->state.data(), state->state.size()) != PLENA_STATUS_OK)
      return fail("(state refused: " + core.error() + ")");
    return machine;
  }

  // The program the running machine holds now, read from its memory.
  std::string program_now() {
    const auto machine = machine_now();
    if (!machine->core) return machine->error;
    return stored_program(ProgramMemory{*machine->core, GetParam().form});
  }

  // A fresh machine with a program written into its memory by the core's injector, which
  // stores each line as the ROM's own tokeniser would; it waits for the prompt itself.
  std::unique_ptr<Machine> injected(const std::string& program) const {
    auto machine = fresh_machine();
    if (!machine->core) return machine;
    test::CoreInstance& core = *machine->core;
    if (core.api().basic_load(core.get(), program.c_str(), R"({"method":"inject"})") != PLENA_STATUS_OK) {
      machine->error = "(inject refused: " + core.error() + ")";
      machine->core.reset();
      return machine;
    }
    nlohmann::json status;
    for (int frame = 0; frame < 3000; ++frame) {
      status = nlohmann::json::parse(core.text(core.api().typing_status));
      if (status["outcome"] != "running") break;
      core.run_frames(1);
    }
    if (status["outcome"] != "done") {
      machine->error = "(inject: " + status.dump() + ")";
      machine->core.reset();
    }
    return machine;
  }

  // The Spectrum's program area, PROG to VARS, stored as the typed and the injected program
  // must both leave it, byte for byte; on a mismatch both listings, as the machine lists them.
  void expect_stored_as_injected(const std::string& program, const std::string& context) {
    const auto typed = machine_now();
    const auto made = injected(program);
    ASSERT_TRUE(typed->core) << typed->error << ", " << context;
    ASSERT_TRUE(made->core) << made->error << ", " << context;
    const auto area = [](const test::CoreInstance& core) {
      const ProgramMemory memory{core, ProgramForm::spectrum};
      std::string hex;
      for (std::uint32_t at = memory.word(23635); at < memory.word(23627); ++at)
        hex += fmt::format("{:02X} ", memory[at]);
      return hex;
    };
    const auto listing = [](const test::CoreInstance& core) { return core.text(core.api().basic_list); };
    EXPECT_EQ(area(*typed->core), area(*made->core)) << context << "\ntyped:\n"
                                                     << listing(*typed->core) << "\ninjected:\n"
                                                     << listing(*made->core);
  }

  // Waits for the queue to empty and the machine's typing to end, then for the machine to
  // have stored what it was given; the program as it stands at the end either way.
  std::string program_when_typed(std::string_view expected) {
    EXPECT_TRUE(typing_ends(app, 6000)) << "the typing never ended: " << app.machine_input().typing_queued()
                                        << " characters left";
    std::string program;
    for (int check = 0; check < 20; ++check) {
      program = program_now();
      if (program == expected) break;
      run_machine_frames(app, 25);
    }
    return program;
  }

  WindowApp app{launcher, std::nullopt, WindowOptions{"Plenumbra", {}, {}, false, "0.1.0", {}, false}, logger,
                hooks.window_hooks()};
  int checks = 0;
  std::int64_t x11_window = 0;
};

// Lines typed quickly, Enter among them: every line is stored as typed.
TEST_P(WindowTyping, LinesTypedQuicklyAreAllStored) {
  ASSERT_NO_FATAL_FAILURE(start());
  if (IsSkipped()) return;
  type_quickly(app, GetParam().typed);
  EXPECT_EQ(program_when_typed(GetParam().stored), GetParam().stored);
}

// Backspace and the cursor keys have no character, yet typed behind characters still
// waiting they act where those characters put the cursor.
TEST_P(WindowTyping, EditingKeysTypedQuicklyActWhereTheCharactersBeforeLeftTheCursor) {
  ASSERT_NO_FATAL_FAILURE(start());
  if (IsSkipped()) return;
  type_quickly(app, GetParam().corrected);
  EXPECT_EQ(program_when_typed(GetParam().corrected_stored), GetParam().corrected_stored);
}

// Symbols and capitals typed with Shift arrive as typed: the Shift key held around each of
// them presses nothing of its own while the machine types the characters before.
TEST_P(WindowTyping, SymbolsTypedWithShiftArriveAsTyped) {
  ASSERT_NO_FATAL_FAILURE(start());
  if (IsSkipped()) return;
  type_quickly(app, GetParam().symbols);
  EXPECT_EQ(program_when_typed(GetParam().symbols_stored), GetParam().symbols_stored);
}

// Keys that press the machine's keyboard itself (Shift with Backspace or a cursor key, a
// Ctrl combination), pressed while typed characters still wait, take their turn behind them.
TEST_P(WindowTyping, KeysForTheMachinesKeyboardTakeTheirTurnBehindWaitingCharacters) {
  ASSERT_NO_FATAL_FAILURE(start());
  if (IsSkipped()) return;
  for (const DirectStep& step : GetParam().direct) {
    type_quickly(app, step.typed);
    if (step.combination.key != SDL_SCANCODE_UNKNOWN) press_combination(app, step.combination);
  }
  EXPECT_EQ(program_when_typed(GetParam().direct_stored), GetParam().direct_stored);
}

// The same keys pressed with nothing waiting while the host is slow: the window's passes
// come a second apart, so that the machine runs well past its ROM's repeat delay between
// the few passes a key pressed through them lasts. Each key still acts once, as one press
// in the machine's own time, and the lines come out as above.
TEST_P(WindowTyping, KeysForTheMachinesKeyboardActOnceWhenTheWindowsPassesComeLate) {
  // The CPC's SHIFT+DEL and CONTROL with a cursor key type nothing its typing knows: they
  // are pressed on its keyboard for the host's passes, as keys by position are.
  if (GetParam().form == ProgramForm::cpc) GTEST_SKIP() << "its keys here are pressed on its keyboard directly";
  ASSERT_NO_FATAL_FAILURE(start());
  if (IsSkipped()) return;
  const auto late_pass = [&] {
    SDL_Delay(1000);
    app.run_pass();
  };
  for (const DirectStep& step : GetParam().direct) {
    type_quickly(app, step.typed);
    if (step.combination.key == SDL_SCANCODE_UNKNOWN) continue;
    ASSERT_TRUE(typing_ends(app, 6000));
    press_combination(app, step.combination, late_pass);
    for (int pass = 0; pass < 8; ++pass) late_pass();
  }
  EXPECT_EQ(program_when_typed(GetParam().direct_stored), GetParam().direct_stored);
}

// The count of characters waiting, as the status bar shows it, falls by one with each
// character the machine types, and the bar drops it once everything is typed.
TEST_P(WindowTyping, TheQueueCountFallsWithEachCharacterTypedAndGoesAtTheEnd) {
  ASSERT_NO_FATAL_FAILURE(start());
  if (IsSkipped()) return;
  set_current_ui_language(UiLanguage::en);
  type_quickly(app, GetParam().typed, true);
  // Each count the bar shows, in turn, and whether it ever showed one other than the queue's.
  std::vector<std::uint64_t> counts;
  bool shown_as_counted = true;
  const auto look = [&] {
    const std::uint64_t queued = app.machine_input().typing_queued();
    std::string shown;
    for (const StatusPart& part : build_status_parts(app.build_ui_model())) {
      if (part.text.starts_with("typing queue")) shown = part.text;
    }
    shown_as_counted =
        shown_as_counted && shown == (queued > 0 ? fmt::format("typing queue: {} (Esc empties it)", queued) : "");
    if (counts.empty() || counts.back() != queued) counts.push_back(queued);
  };
  look();
  EXPECT_TRUE(frames_until(
      app,
      [&] {
        look();
        return app.machine_input().typing_queued() == 0 &&
               app.running_session()->typing_snapshot().outcome != TypingOutcome::running;
      },
      6000));
  EXPECT_TRUE(shown_as_counted);
  std::vector<std::uint64_t> one_by_one;
  for (std::uint64_t count = counts.front() + 1; count-- > 0;) one_by_one.push_back(count);
  EXPECT_EQ(counts, one_by_one);
  // Only the first character went over in the pass that took them all.
  EXPECT_EQ(counts.front(), std::string_view(GetParam().typed).size());
}

// A held Backspace deletes as fast as the machine takes keys: a host repeat that comes
// while the machine still presses the Backspace before waits behind it, and the next goes
// over as soon as the machine is done with that one. Held 150 frames with a repeat every
// other frame, it rubs out far more than one character each ten frames (the window once
// learnt of each press's end only that often), and not a key more than the repeats asked
// for.
TEST_P(WindowTyping, HeldBackspaceDeletesAsFastAsTheMachineTakesKeys) {
  // The ZX81 takes a key only after four frames with none (its debounce): its own pace is
  // near one key each ten frames.
  if (GetParam().form == ProgramForm::zx81) GTEST_SKIP() << "the ZX81's own pace is too near the bound";
  ASSERT_NO_FATAL_FAILURE(start());
  if (IsSkipped()) return;
  const std::string_view lines = GetParam().typed;
  constexpr int ones = 40;
  type_quickly(app, std::string(lines.substr(0, lines.find("1\n"))) + "\"" + std::string(ones, '1'), true);
  ASSERT_TRUE(typing_ends(app, 6000));

  std::uint64_t frame = 0;
  const auto pass = [&] {
    const PassOutcome outcome = app.run_pass();
    if (outcome.took_frame) frame = app.running_session()->frame_buffers.front_frame().frame;
    return outcome;
  };
  while (frame == 0) pass();
  push_key(app, SDL_SCANCODE_BACKSPACE, SDL_KMOD_NONE, true);
  // A repeat that comes while one still waits is dropped (so that nothing goes on deleting
  // once the key is let go): only those that found the queue empty must each delete.
  int repeats = 0;
  int taken_repeats = 0;
  constexpr std::uint64_t held_frames = 150;
  const std::uint64_t end = frame + held_frames;
  for (std::uint64_t last = frame; frame < end;) {
    if (frame >= last + 2) {
      if (app.machine_input().typing_queued() == 0) ++taken_repeats;
      push_key(app, SDL_SCANCODE_BACKSPACE, SDL_KMOD_NONE, true, true);
      ++repeats;
      last = frame;
    }
    pass();
  }
  push_key(app, SDL_SCANCODE_BACKSPACE, SDL_KMOD_NONE, false);
  ASSERT_TRUE(typing_ends(app, 6000));
  type_quickly(app, "\"\n");
  ASSERT_TRUE(typing_ends(app, 3000));
  run_machine_frames(app, 25);
  const std::string program = program_now();
  const auto print_at = program.find("PRINT");
  ASSERT_NE(print_at, std::string::npos) << program;
  const int deleted = ones - static_cast<int>(std::ranges::count(program.substr(print_at), '1'));
  // A busy host sends fewer repeats in the machine's time; each that found the queue empty deletes.
  EXPECT_GE(deleted, std::min(taken_repeats + 1, static_cast<int>(held_frames / 10) + 4))
      << repeats << " repeats, " << taken_repeats << " found the queue empty; " << program;
  EXPECT_LE(deleted, repeats + 1) << program;
}

// The same on a real X server, a key every 60 ms as a quick typist types.
TEST_P(WindowTyping, LinesTypedOnAnX11KeyboardAreAllStored) {
  ASSERT_NO_FATAL_FAILURE(start_on_x11());
  if (IsSkipped()) return;
  const std::int64_t window = x11_window;
  const auto typed_all = root.path() / "typed";
  std::string keys;
  for (const char c : std::string_view(GetParam().typed)) {
    if (c == '\n') {
      keys += " Return";
    } else if (c == ' ') {
      keys += " space";
    } else if (c >= 'A' && c <= 'Z') {
      keys += fmt::format(" shift+{}", static_cast<char>(c - 'A' + 'a'));
    } else {
      keys += fmt::format(" {}", c);
    }
  }
  // The window's loop goes on while the keys come: they meet it at their own pace.
  const std::string command =
      fmt::format("(xdotool windowfocus --sync {} key --delay 60{}; touch '{}') >/dev/null 2>&1 &", window, keys,
                  typed_all.string());
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_TRUE(frames_until(
      app, [&] { return std::filesystem::exists(typed_all); }, 3000))
      << "xdotool never finished";
  EXPECT_EQ(program_when_typed(GetParam().stored), GetParam().stored);
}

// The xdotool name of the key that types a character on a US keyboard; xdotool presses
// Shift around the ones that need it, as a person does.
std::string xdotool_key(char c) {
  if (std::isalnum(static_cast<unsigned char>(c))) {
    return std::isupper(static_cast<unsigned char>(c)) ? fmt::format("shift+{}", static_cast<char>(std::tolower(c)))
                                                       : std::string(1, c);
  }
  switch (c) {
    case ' ': return "space";
    case '\n': return "Return";
    case '\b': return "BackSpace";
    case '\x1c': return "Right";
    case '\x1d': return "Left";
    case '!': return "exclam";
    case '$': return "dollar";
    case '*': return "asterisk";
    case '(': return "parenleft";
    case ')': return "parenright";
    case '=': return "equal";
    case '+': return "plus";
    case '-': return "minus";
    case '/': return "slash";
    case ';': return "semicolon";
    case ':': return "colon";
    case ',': return "comma";
    case '.': return "period";
    case '?': return "question";
    case '<': return "less";
    case '>': return "greater";
    case '"': return "quotedbl";
    default: return "space";
  }
}

// One generated line: what is typed (keys as xdotool names them), the line as a program's
// text says it, and the line as it must be stored, in the form `stored_program` reads it back.
struct GeneratedLine {
  std::vector<std::string> keys;
  std::string text;
  std::string stored;
};

// A line that prints a string of letters, digits and symbols typed with and without Shift,
// its keyword as the machine takes it, with typing slips put right by Backspace and by the
// cursor keys.
GeneratedLine generated_line(const TypingCase& c, std::uint32_t number, std::mt19937& random) {
  const bool one_key_keywords = c.form == ProgramForm::zx81 || std::string_view(c.machine) == "zx-spectrum-48k";
  const std::string_view letters = c.form == ProgramForm::zx81 ? "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                               : "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // No "<>", "<=" or ">=": the 128 editor makes tokens of them even inside a string.
  const std::string_view symbols = c.form == ProgramForm::zx81 ? "$*()=+-/;,.?:<>" : "!$*()=+-/;,.?:<>";
  std::string content;
  const int length = std::uniform_int_distribution<int>(3, 14)(random);
  while (static_cast<int>(content.size()) < length) {
    const int kind = std::uniform_int_distribution<int>(0, 3)(random);
    const std::string_view from = kind == 0 ? std::string_view("0123456789") : kind == 1 ? symbols : letters;
    const char next = from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    if (!content.empty() && (content.back() == '<' || content.back() == '>') && (next == '=' || next == '>')) continue;
    content += next;
  }
  GeneratedLine line;
  const auto type = [&](std::string_view text) {
    for (const char ch : text) line.keys.push_back(xdotool_key(ch));
  };
  type(std::to_string(number));
  if (one_key_keywords) {
    type("p");
  } else {
    type(c.form == ProgramForm::cpc ? "print " : "PRINT ");
  }
  type("\"");
  for (std::size_t i = 0; i < content.size(); ++i) {
    const int slip = std::uniform_int_distribution<int>(0, 5)(random);
    if (slip == 0) {
      // A wrong key, rubbed out.
      type(letters.substr(std::uniform_int_distribution<std::size_t>(0, letters.size() - 1)(random), 1));
      type("\b");
    } else if (slip == 1 && i + 1 < content.size()) {
      // Two characters typed the wrong way round, put right with the cursor keys.
      type(std::string{content[i + 1], '\x1d', content[i], '\x1c'});
      ++i;
      continue;
    }
    type(std::string(1, content[i]));
  }
  type("\"\n");
  std::string stored_content;
  for (const char ch : content) {
    if (ch != ' ') stored_content += ch;
  }
  line.text = fmt::format("{} PRINT \"{}\"", number, content);
  line.stored = fmt::format("{} PRINT\"{}\"", number, stored_content);
  return line;
}

// The seeds of the generated texts: a small fixed set, and with
// PLENUMBRA_WINDOW_TYPING_SEEDS=<n> n more from 1000 on, for a long run by hand.
std::vector<std::uint32_t> window_typing_seeds() {
  std::vector<std::uint32_t> seeds = {7};
  if (const char* more = std::getenv("PLENUMBRA_WINDOW_TYPING_SEEDS")) {
    const unsigned long count = std::strtoul(more, nullptr, 10);
    for (unsigned long i = 0; i < count; ++i) seeds.push_back(static_cast<std::uint32_t>(1000 + i));
  }
  return seeds;
}

// Generated lines typed through real X11 key events at a pace each seed picks: every line is
// stored as it was meant, whatever Shift, the editing keys and the pace meet in the queue. On
// the Spectrums the program area then holds the very bytes the same text leaves when the
// core's injector writes it into a fresh machine of the model.
TEST_P(WindowTyping, GeneratedLinesTypedOnAnX11KeyboardAreStoredAsMeant) {
  ASSERT_NO_FATAL_FAILURE(start_on_x11());
  if (IsSkipped()) return;
  const std::int64_t window = x11_window;
  std::string expected = program_now();
  std::string text = GetParam().program_first ? GetParam().program_first : "";
  std::uint32_t number = 100;
  for (const std::uint32_t seed : window_typing_seeds()) {
    std::mt19937 random(seed);
    const int delay = std::uniform_int_distribution<int>(15, 120)(random);
    std::string keys;
    for (int lines = 0; lines < 2; ++lines) {
      const GeneratedLine line = generated_line(GetParam(), number++, random);
      for (const std::string& key : line.keys) keys += " " + key;
      expected += (expected.empty() ? "" : "|") + line.stored;
      text += line.text + "\n";
    }
    const auto typed_all = root.path() / fmt::format("typed{}", seed);
    const std::string command =
        fmt::format("(xdotool windowfocus --sync {} key --delay {}{}; touch '{}') >/dev/null 2>&1 &", window, delay,
                    keys, typed_all.string());
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(frames_until(
        app, [&] { return std::filesystem::exists(typed_all); }, 20000))
        << "xdotool never finished, seed " << seed;
    const std::string context = fmt::format("seed {}, a key every {} ms", seed, delay);
    const std::string program = program_when_typed(expected);
    if (GetParam().form == ProgramForm::spectrum) expect_stored_as_injected(text, context);
    ASSERT_EQ(program, expected) << context;
    // The next seed's lines go after these: a mismatch here would show again in each.
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Machines, WindowTyping, testing::ValuesIn(typing_cases()), case_name);

// The 128K from its menu: Down and Return pick 128 BASIC, and the lines typed behind them,
// at once or once the editor is up, reach its editor whole and in order.
class WindowTypingMenu : public WindowTyping {
 protected:
  void type_after(int frames) {
    ASSERT_NO_FATAL_FAILURE(start());
    if (IsSkipped()) return;
    type_quickly(app, "\x1f\n");
    run_machine_frames(app, frames);
    type_quickly(app, GetParam().typed);
    EXPECT_EQ(program_when_typed(GetParam().stored), GetParam().stored);
  }
};

TEST_P(WindowTypingMenu, LinesTypedRightBehindTheMenuChoiceAreAllStored) { type_after(0); }

// The symbols a 48K types in its E mode, typed by character into the 128 editor, as a typed
// text types them.
TEST_P(WindowTypingMenu, TheExtendedModeSymbolsAreStored) {
  ASSERT_NO_FATAL_FAILURE(start());
  if (IsSkipped()) return;
  type_quickly(app, "\x1f\n");
  run_machine_frames(app, 150);
  type_quickly(app, "10 REM A[]{~\\|}B\n");
  EXPECT_EQ(program_when_typed("10 REMA[]{~\\|}B"), "10 REMA[]{~\\|}B");
}
TEST_P(WindowTypingMenu, LinesTypedOnceTheEditorIsUpAreAllStored) { type_after(150); }

INSTANTIATE_TEST_SUITE_P(Machines, WindowTypingMenu,
                         testing::Values(TypingCase{"zx-spectrum-128k",
                                                    {"zx128_0.rom", "zx128_1.rom"},
                                                    plena_core_entry_spectrum,
                                                    ProgramForm::spectrum,
                                                    nullptr,
                                                    "10 PRINT 1\n20 PRINT 2\n30 PRINT 3\n",
                                                    "10 PRINT1|20 PRINT2|30 PRINT3",
                                                    "",
                                                    "",
                                                    "",
                                                    ""}),
                         case_name);

// Shift symbols on the Ace and an MSX, whose typed characters are read back otherwise than
// from a BASIC program: the Ace's Forth shows each line it takes on the screen with " OK"
// behind it, and an MSX on C-BIOS (Debian's cbios package), which has no BASIC, runs a
// cartridge that echoes each key it reads.
struct SymbolCase {
  const char* machine;
  // Every symbol the PC types with Shift, and the ones it types without, that the machine's
  // keyboard has too.
  const char* typed;
  // What shows: the Ace's screen rows joined by '|', the MSX cartridge's echo.
  const char* shown;
};

void PrintTo(const SymbolCase& c, std::ostream* out) { *out << c.machine; }

class WindowTypingSymbols : public WindowAppTest, public testing::WithParamInterface<SymbolCase> {
 protected:
  static constexpr const char* ace_roms[] = {"rom-a.z1", "rom-b.z2"};
  static constexpr const char* msx_model = "msx-vg8020";

  bool ace() const { return std::string_view(GetParam().machine) == "jupiter-ace"; }

  void start() {
    std::optional<std::filesystem::path> content;
    if (ace()) {
      std::filesystem::create_directories(root.path() / "bios");
      for (const char* name : ace_roms) {
        const auto file = test::testdata_file(std::filesystem::path("roms") / name);
        if (!file) PLENA_SKIP_ABSENT() << "test data absent: roms/" << name;
        std::filesystem::copy_file(*file, root.path() / "bios" / name);
      }
    } else {
      if (!msx::write_cbios_stand_ins(root / "bios", test::shipped_definition(msx_model)))
        PLENA_SKIP_ABSENT() << "cbios is not installed";
      const auto cartridge = msx::echo_cartridge(msx_model, msx::RowReading::ppi_interrupts_off);
      if (!cartridge) PLENA_SKIP_ABSENT() << cartridge.error();
      content = root.write("eco.rom", *cartridge);
    }
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
    ASSERT_TRUE(start_typing_by_character(app, setup(GetParam().machine, content)));
  }

  // What the machine shows now, read from a state the running session saves.
  std::string shown_now() {
    const auto state = saved_state_now(app, root.path() / fmt::format("check{}.state", ++checks));
    if (!state) return state.error();
    test::RecordingHost host;
    const nlohmann::json& definition = test::shipped_definition(GetParam().machine);
    if (ace()) {
      for (const char* name : ace_roms) {
        if (!host.add_rom_file(root.path() / "bios" / name)) return "(no ROM)";
      }
    } else if (!msx::add_cbios_stand_ins(host, definition)) {
      return "(no ROM)";
    }
    test::CoreInstance core(ace() ? *plena_core_entry_zx81_ace() : *plena_core_entry_msx(), GetParam().machine, host,
                            definition);
    if (core.api().load_state(core.get(), state->state.data(), state->state.size()) != PLENA_STATUS_OK)
      return "(state refused: " + core.error() + ")";
    const auto peek = [&](std::uint16_t address) {
      std::uint8_t value = 0;
      core.api().peek(core.get(), address, &value);
      return value;
    };
    if (ace()) return cores::zx81_ace::test::joined(cores::zx81_ace::test::ace_screen_text(peek));
    return msx::echoed_in(peek);
  }

  WindowApp app{launcher, std::nullopt, WindowOptions{"Plenumbra", {}, {}, false, "0.1.0", {}, false}, logger,
                hooks.window_hooks()};
  int checks = 0;
};

// Symbols typed with Shift arrive as typed, the Shift key held around each of them while the
// characters before still wait.
TEST_P(WindowTypingSymbols, SymbolsTypedWithShiftArriveAsTyped) {
  ASSERT_NO_FATAL_FAILURE(start());
  if (IsSkipped()) return;
  type_quickly(app, GetParam().typed);
  EXPECT_TRUE(typing_ends(app, 6000)) << "the typing never ended: " << app.machine_input().typing_queued()
                                      << " characters left";
  std::string shown;
  for (int check = 0; check < 20 && shown != GetParam().shown; ++check) {
    run_machine_frames(app, 25);
    shown = shown_now();
  }
  EXPECT_EQ(shown, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, WindowTypingSymbols,
    testing::Values(
        // The Ace's Forth takes symbols in a comment only while it compiles, and echoes each
        // word it takes with a space behind it, the comment's up to its ')'; the last row is
        // the empty input line with its cursor. The Ace has no '`'.
        SymbolCase{"jupiter-ace", ": A ( Hi, $*<>=?\"! ) ;\n: B ( @#%^&_+{}|:~ ) ;\n: C ( [A-b].\\/;' ) ;\n",
                   ": A ( Hi, $*<>=?\"! );  OK|: B ( @#%^&_+{}|:~ );  OK|: C ( [A-b].\\/;' );  OK|.."},
        SymbolCase{"msx-vg8020", "Hi, $*<>=?\"!@#%^&_+{}|:~()\n[A-b].\\/;'`\n",
                   "Hi, $*<>=?\"!@#%^&_+{}|:~()\x7f[A-b].\\/;'`\x7f"}),
    [](const testing::TestParamInfo<SymbolCase>& info) {
      std::string name(info.param.machine);
      std::ranges::replace(name, '-', '_');
      return name;
    });

// The queue on a machine whose session never takes what it is handed: what is typed after
// the first hand-over waits, shows on the status bar, and Esc drops it and stops the
// machine's typing; with nothing waiting, Esc is the machine's own key again. By position,
// nothing is queued.
class TypingQueueApp : public WindowAppTest {
 protected:
  void SetUp() override {
    const auto file = test::testdata_file("roms/spectrum.rom");
    if (!file) PLENA_SKIP_ABSENT() << "test data absent: roms/spectrum.rom";
    std::filesystem::create_directories(root.path() / "bios");
    std::filesystem::copy_file(*file, root.path() / "bios" / "spectrum.rom");
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
    ASSERT_TRUE(app.start_machine(setup("zx-spectrum-48k"), false).has_value());
    set_current_ui_language(UiLanguage::en);
    hooks.command_sink = [this](SessionCommand command, std::int64_t) {
      if (const auto* typed = std::get_if<commands::TypeText>(&command)) {
        posted.push_back("type " + typed->text);
      } else if (std::holds_alternative<commands::TypingStop>(command)) {
        posted.push_back("stop");
      }
      return true;
    };
  }

  std::string queue_part() {
    for (const StatusPart& part : build_status_parts(app.build_ui_model())) {
      if (part.text.starts_with("typing queue")) return part.text;
    }
    return {};
  }

  WindowApp app{launcher, std::nullopt, WindowOptions{"Plenumbra", {}, {}, false, "0.1.0", {}, false}, logger,
                hooks.window_hooks()};
  std::vector<std::string> posted;
};

TEST_F(TypingQueueApp, EscEmptiesTheQueueAndStopsTheTyping) {
  UiRequests by_character;
  by_character.keyboard_by_character = true;
  app.apply_ui_requests(by_character);
  for (const SDL_Scancode key : {SDL_SCANCODE_1, SDL_SCANCODE_0, SDL_SCANCODE_P, SDL_SCANCODE_1, SDL_SCANCODE_RETURN})
    tap_key(app, key);
  EXPECT_EQ(posted, std::vector<std::string>{"type 1"});
  EXPECT_EQ(app.machine_input().typing_queued(), 5u);
  EXPECT_EQ(queue_part(), "typing queue: 5 (Esc empties it)");

  tap_key(app, SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(posted, (std::vector<std::string>{"type 1", "stop"}));
  EXPECT_EQ(app.machine_input().typing_queued(), 0u);
  EXPECT_EQ(queue_part(), "");
  EXPECT_EQ(app.status().text(), "typing stopped");

  // Nothing waits: Esc goes to the machine, and the next key goes over once the machine has
  // had the Esc, which the typing would otherwise keep from it.
  tap_key(app, SDL_SCANCODE_ESCAPE);
  tap_key(app, SDL_SCANCODE_A);
  EXPECT_TRUE(frames_until(
      app, [&] { return posted.size() == 3; }, 50));
  EXPECT_EQ(posted, (std::vector<std::string>{"type 1", "stop", "type a"}));

  UiRequests by_position;
  by_position.keyboard_by_character = false;
  app.apply_ui_requests(by_position);
  EXPECT_EQ(app.machine_input().typing_queued(), 0u);
  tap_key(app, SDL_SCANCODE_B);
  EXPECT_EQ(posted.size(), 3u);
}

// Backspace and the cursor keys go through the queue even with nothing waiting, so the
// machine's typing presses them in their turn whatever the host's pace; held, the host's
// repeat adds a press only while nothing else waits, so no presses pile up behind a release.
TEST_F(TypingQueueApp, EditingKeysTakeTheirTurnInTheQueueAndRepeatOneAtATime) {
  UiRequests by_character;
  by_character.keyboard_by_character = true;
  app.apply_ui_requests(by_character);
  push_key(app, SDL_SCANCODE_BACKSPACE, SDL_KMOD_NONE, true);
  app.run_pass();
  EXPECT_EQ(posted, std::vector<std::string>{"type \b"});
  for (int repeat = 0; repeat < 3; ++repeat) {
    push_key(app, SDL_SCANCODE_BACKSPACE, SDL_KMOD_NONE, true, true);
    app.run_pass();
  }
  push_key(app, SDL_SCANCODE_BACKSPACE, SDL_KMOD_NONE, false);
  app.run_pass();
  EXPECT_EQ(app.machine_input().typing_queued(), 2u);

  tap_key(app, SDL_SCANCODE_LEFT);
  tap_key(app, SDL_SCANCODE_DOWN);
  EXPECT_EQ(app.machine_input().typing_queued(), 4u);
  EXPECT_EQ(posted.size(), 1u);
}

}  // namespace
}  // namespace plena::frontend
