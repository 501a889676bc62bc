#include "cores/spectrum/spectrum_typer.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plena::cores::spectrum {
namespace {

constexpr std::uint8_t token_print = 0xF5;

std::vector<TokenCell> characters(std::string_view text) {
  std::vector<TokenCell> cells;
  for (const char c : text) cells.push_back(TokenCell{static_cast<std::uint8_t>(c), token_character});
  return cells;
}

// 10 PRINT "A"
TypedLine print_line(std::uint64_t source_line = 1) {
  TypedLine line{source_line, 10, true, {TokenCell{token_print, token_keyword}}};
  for (const TokenCell cell : characters("\"A\"")) line.cells.push_back(cell);
  return line;
}

std::string name(const KeyCombo& keys) {
  return keys.key2.empty() ? std::string(keys.key1) : std::string(keys.key1) + "+" + std::string(keys.key2);
}

// The code the ROM's key set keeps for a main key: its capital character, ENTER's, SPACE's or
// SYMBOL SHIFT's.
std::uint8_t set_code(std::string_view key) {
  if (key == "enter") return 0x0D;
  if (key == "space") return ' ';
  if (key == "symbol_shift") return 0x0E;
  return static_cast<std::uint8_t>(std::toupper(static_cast<unsigned char>(key.front())));
}

// A scripted editor: every new press changes what the typer watches, the way the ROM
// answers a key, unless it is told not to answer (the key then stays untaken). Its keyboard
// routine registers a held key in a key set that stays busy for five scans after the
// release. It records each press with its frame.
struct ScriptedSpectrum {
  bool basic128 = false;
  bool answers = true;
  bool rejects = false;  // ENTER leaves the line (48K) or reports nonsense in BASIC (128K)
  bool menu = false;
  bool scanning = true;  // reads its whole keyboard every frame
  bool prompt = true;    // shows its prompt (or its menu); false while it sets itself up
  std::uint8_t menu_item = 0;
  std::uint64_t length = 0;
  std::uint64_t cursor = 0;
  bool l_mode = false;
  std::uint8_t err_nr = 0xFF;
  KeyCombo held;
  bool untaken = false;
  std::array<std::uint8_t, 8> kstate{0xFF, 0, 0, 0, 0xFF, 0, 0, 0};
  std::vector<std::pair<int, std::string>> presses;

  SpectrumTyperInput input() const {
    SpectrumTyperInput in;
    in.flags = static_cast<std::uint8_t>((l_mode || basic128 ? 0x08 : 0x00) | (untaken ? 0x20 : 0x00));
    in.key_awaited = scanning && prompt && !untaken;
    in.kstate = kstate;
    in.err_nr = err_nr;
    in.basic128 = basic128 && !menu;
    in.at_prompt = prompt && !menu;
    in.edit_line_empty = length == 0;
    in.cursor = cursor;
    in.line_length = length;
    in.menu_item = menu_item;
    in.menu_shown = menu && prompt;
    return in;
  }

  void apply(int frame, const KeyCombo& keys) {
    const bool pressed = !keys.key1.empty() && held.key1.empty();
    held = keys;
    if (!scanning) return;
    if (!keys.key1.empty()) {
      kstate[0] = set_code(keys.main_key());
      kstate[1] = 5;
    } else if (kstate[0] != 0xFF && --kstate[1] == 0) {
      kstate[0] = 0xFF;
    }
    if (!pressed) return;
    presses.emplace_back(frame, name(keys));
    if (!answers) {
      untaken = true;
      return;
    }
    const std::string key = name(keys);
    if (menu) {
      if (key == "caps_shift+6") menu_item = 1;
      if (key == "enter") menu = false;
    } else if (key == "enter") {
      if (rejects) {
        err_nr = 11;
      } else {
        length = cursor = 0;
        l_mode = false;
      }
    } else if (key == "caps_shift+8") {
      cursor = std::min(cursor + 1, length);
    } else if (key == "caps_shift+5") {
      if (cursor > 0) --cursor;
    } else if (key == "caps_shift+0") {
      if (cursor > 0) --cursor, --length;
    } else {
      ++length;
      ++cursor;
      if (key != "1" && key != "0") l_mode = true;
    }
  }
};

// Runs the typer on the scripted machine until it ends or the frames run out.
void run(SpectrumTyper& typer, ScriptedSpectrum& machine, int frames = 5000) {
  for (int frame = 0; frame < frames && typer.active(); ++frame) machine.apply(frame, typer.step(machine.input()));
}

std::vector<std::string> keys_of(const ScriptedSpectrum& machine) {
  std::vector<std::string> keys;
  for (const auto& [frame, key] : machine.presses) keys.push_back(key);
  return keys;
}

TEST(SpectrumTyper, AJobWithoutLinesIsDoneAtOnce) {
  SpectrumTyper typer;
  typer.reset({}, false, TypingErrorAction::skip, TypingStatus{});
  EXPECT_FALSE(typer.active());
  EXPECT_EQ(typer.status().outcome, TypingOutcome::done);
  EXPECT_TRUE(typer.status().program);
}

TEST(SpectrumTyper, TypesA48kLineWithKeywordKeysAndWatchedPresses) {
  SpectrumTyper typer;
  TypingStatus start;
  start.lines_total = 1;
  typer.reset({print_line()}, false, TypingErrorAction::skip, start);
  ScriptedSpectrum machine;
  run(typer, machine);
  EXPECT_EQ(keys_of(machine),
            (std::vector<std::string>{"1", "0", "p", "symbol_shift+p", "caps_shift+a", "symbol_shift+p", "enter"}));
  ASSERT_EQ(machine.presses.size(), 7u);
  // Another key may take the free key set once the release was seen; the same main key p
  // waits for its own set to come free, five scans after the release.
  EXPECT_GE(machine.presses[3].first - machine.presses[2].first, 6);
  EXPECT_LT(machine.presses[1].first - machine.presses[0].first, machine.presses[3].first - machine.presses[2].first);
  EXPECT_EQ(typer.status().outcome, TypingOutcome::done);
  EXPECT_EQ(typer.status().lines_done, 1u);
  EXPECT_TRUE(typer.status().issues.empty());
}

// A machine that scans its keyboard while it still sets itself up (the +3 finding its
// drives) gets nothing typed before its prompt shows; one that never asks for a key gets
// nothing at all, and the job waits on (the run's end tells it unfinished).
TEST(SpectrumTyper, TheStartUpWaitsForThePromptNotJustAKeyboardScan) {
  SpectrumTyper typer;
  typer.reset({print_line()}, false, TypingErrorAction::skip, TypingStatus{});
  ScriptedSpectrum machine;
  machine.prompt = false;
  run(typer, machine, 400);
  EXPECT_TRUE(machine.presses.empty());
  machine.prompt = true;
  run(typer, machine);
  EXPECT_EQ(keys_of(machine),
            (std::vector<std::string>{"1", "0", "p", "symbol_shift+p", "caps_shift+a", "symbol_shift+p", "enter"}));
  EXPECT_EQ(typer.status().outcome, TypingOutcome::done);

  SpectrumTyper waiting;
  waiting.reset({print_line()}, false, TypingErrorAction::skip, TypingStatus{});
  ScriptedSpectrum silent;
  silent.scanning = false;
  run(waiting, silent, 5000);
  EXPECT_TRUE(waiting.active());
  EXPECT_TRUE(silent.presses.empty());
  EXPECT_EQ(waiting.status().outcome, TypingOutcome::running);
}

TEST(SpectrumTyper, TypesKeywordsAsWordsInThe128kEditor) {
  SpectrumTyper typer;
  typer.reset({print_line()}, true, TypingErrorAction::skip, TypingStatus{});
  ScriptedSpectrum machine;
  machine.basic128 = true;
  run(typer, machine);
  EXPECT_EQ(keys_of(machine), (std::vector<std::string>{"1", "0", "space", "p", "r", "i", "n", "t", "space",
                                                        "symbol_shift+p", "caps_shift+a", "symbol_shift+p", "enter"}));
  EXPECT_EQ(typer.status().outcome, TypingOutcome::done);
}

TEST(SpectrumTyper, TheStartMenuIsLeftForBasicFirst) {
  SpectrumTyper typer;
  typer.reset({print_line()}, true, TypingErrorAction::skip, TypingStatus{});
  ScriptedSpectrum machine;
  machine.basic128 = true;
  machine.menu = true;
  run(typer, machine);
  const auto keys = keys_of(machine);
  ASSERT_GE(keys.size(), 3u);
  EXPECT_EQ(keys[0], "caps_shift+6");
  EXPECT_EQ(keys[1], "enter");
  EXPECT_EQ(keys[2], "1");
  EXPECT_EQ(typer.status().outcome, TypingOutcome::done);
}

// Waiting for the prompt types nothing on the 48K, leaves the 128K menu for 128 BASIC, and
// stops once the machine is there, the job still running for whoever writes the program.
TEST(SpectrumTyper, AwaitingThePromptStopsThereWithoutTyping) {
  for (const bool menu : {false, true}) {
    SCOPED_TRACE(menu ? "128K menu" : "48K");
    SpectrumTyper typer;
    TypingStatus start;
    start.lines_total = 2;
    typer.await_prompt(start);
    EXPECT_TRUE(typer.active());
    EXPECT_EQ(typer.status().outcome, TypingOutcome::running);
    ScriptedSpectrum machine;
    machine.basic128 = menu;
    machine.menu = menu;
    run(typer, machine);
    EXPECT_FALSE(typer.active());
    EXPECT_TRUE(typer.prompt_reached());
    const std::vector<std::string> menu_keys = {"caps_shift+6", "enter"};
    EXPECT_EQ(keys_of(machine), menu ? menu_keys : std::vector<std::string>{});
    EXPECT_EQ(typer.status().outcome, TypingOutcome::running);
    EXPECT_EQ(typer.status().lines_total, 2u);
    // A job started afterwards forgets the prompt it reached.
    typer.reset({print_line()}, menu, TypingErrorAction::skip, TypingStatus{});
    EXPECT_FALSE(typer.prompt_reached());
  }
}

TEST(SpectrumTyper, ARejected128kLineIsErasedAndCounted) {
  SpectrumTyper typer;
  TypedLine line{4, 12, true, characters("abc")};  // five cells with its number
  typer.reset({line}, true, TypingErrorAction::skip, TypingStatus{});
  ScriptedSpectrum machine;
  machine.basic128 = true;
  machine.rejects = true;
  run(typer, machine);
  const auto keys = keys_of(machine);
  std::vector<std::string> expected{"1", "2", "a", "b", "c", "enter"};
  expected.insert(expected.end(), 9, "caps_shift+8");
  expected.insert(expected.end(), 9, "caps_shift+0");
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(typer.status().outcome, TypingOutcome::done);
  EXPECT_EQ(typer.status().lines_done, 1u);
  ASSERT_EQ(typer.status().issues.size(), 1u);
  EXPECT_EQ(typer.status().issues[0], (TypingIssue{4, TypingIssueCode::syntax, ""}));
}

TEST(SpectrumTyper, ARejectedLineStopsTheJobWhenAskedTo) {
  SpectrumTyper typer;
  typer.reset({print_line(3), print_line(4)}, false, TypingErrorAction::stop, TypingStatus{});
  ScriptedSpectrum machine;
  machine.rejects = true;
  run(typer, machine);
  EXPECT_EQ(keys_of(machine).back(), "enter");
  EXPECT_EQ(typer.status().outcome, TypingOutcome::stopped);
  EXPECT_EQ(typer.status().lines_done, 0u);
  ASSERT_EQ(typer.status().issues.size(), 1u);
  EXPECT_EQ(typer.status().issues[0].line, 3u);
}

// A line is checked against the program area once entered: the next line waits until the
// program holds it as it should be stored, and a line stored otherwise ends the job there.
TEST(SpectrumTyper, ALineStoredOtherwiseEndsTheJob) {
  const std::vector<std::uint8_t> wanted{0xF5, '"', 'A', '"', 0x0D};
  for (const bool same : {true, false}) {
    SCOPED_TRACE(same ? "stored as written" : "stored otherwise");
    SpectrumTyper typer;
    TypedLine first = print_line(1);
    first.stored = wanted;
    TypedLine second = print_line(2);
    second.number = 20;
    second.stored = wanted;
    typer.reset({first, second}, false, TypingErrorAction::skip, TypingStatus{});
    ScriptedSpectrum machine;
    // Line 10 as the machine stored it: number, length, text.
    std::vector<std::uint8_t> program{0, 10, 5, 0, 0xF5, '"', same ? std::uint8_t{'A'} : std::uint8_t{'B'}, '"', 0x0D};
    int enters = 0;
    for (int frame = 0; frame < 5000 && typer.active(); ++frame) {
      SpectrumTyperInput in = machine.input();
      const std::vector<std::uint8_t> area = enters == 0 ? std::vector<std::uint8_t>{} : program;
      in.program = [&area] { return std::optional<std::vector<std::uint8_t>>(area); };
      const KeyCombo keys = typer.step(in);
      if (keys.key1 == "enter" && machine.held.key1 != "enter") ++enters;
      if (enters == 2) {
        program.insert(program.end(), {0, 20, 5, 0, 0xF5, '"', 'A', '"', 0x0D});
        enters = 3;
      }
      machine.apply(frame, keys);
    }
    if (same) {
      EXPECT_EQ(typer.status().outcome, TypingOutcome::done);
      EXPECT_EQ(typer.status().lines_done, 2u);
      EXPECT_TRUE(typer.status().issues.empty());
    } else {
      EXPECT_EQ(typer.status().outcome, TypingOutcome::stopped);
      EXPECT_EQ(enters, 1);
      ASSERT_EQ(typer.status().issues.size(), 1u);
      EXPECT_EQ(typer.status().issues[0],
                (TypingIssue{1, TypingIssueCode::syntax, "una linea quedo guardada distinta de como esta escrita"}));
    }
  }
}

// The 48K editor reads the text after a colon as keywords, in a REM too: the REM's text
// goes first and its colon is put in afterwards, the cursor moved back to its place.
TEST(SpectrumTyper, AColonInA48kRemIsTypedLast) {
  SpectrumTyper typer;
  TypedLine line{1, 10, true, {TokenCell{0xEA, token_keyword}}};
  for (const TokenCell cell : characters("a:bc")) line.cells.push_back(cell);
  typer.reset({line}, false, TypingErrorAction::skip, TypingStatus{});
  ScriptedSpectrum machine;
  run(typer, machine);
  EXPECT_EQ(keys_of(machine), (std::vector<std::string>{"1", "0", "e", "a", "b", "c", "caps_shift+5", "caps_shift+5",
                                                        "symbol_shift+z", "enter"}));
}

// A key the machine has not taken holds the next back however long it is busy, and once it
// takes it the typing goes on: nothing is pressed twice, nothing given up.
TEST(SpectrumTyper, AKeyNotTakenHoldsTheNextBackWithoutGivingUp) {
  SpectrumTyper typer;
  typer.reset({print_line(7)}, false, TypingErrorAction::skip, TypingStatus{});
  ScriptedSpectrum machine;
  machine.answers = false;
  run(typer, machine, 5000);
  EXPECT_EQ(keys_of(machine), (std::vector<std::string>{"1"}));
  EXPECT_EQ(typer.status().outcome, TypingOutcome::running);
  machine.answers = true;
  machine.untaken = false;
  machine.length = machine.cursor = 1;
  run(typer, machine);
  EXPECT_EQ(keys_of(machine),
            (std::vector<std::string>{"1", "0", "p", "symbol_shift+p", "caps_shift+a", "symbol_shift+p", "enter"}));
  EXPECT_EQ(typer.status().outcome, TypingOutcome::done);
}

TEST(SpectrumTyper, TheAddedRunEndsTheJobWithoutACheck) {
  SpectrumTyper typer;
  TypedLine run_line{0, 0, false, {TokenCell{0xF7, token_keyword}}};  // RUN
  typer.reset({print_line(), run_line}, false, TypingErrorAction::skip, TypingStatus{});
  ScriptedSpectrum machine;
  machine.rejects = false;
  run(typer, machine);
  const auto keys = keys_of(machine);
  ASSERT_GE(keys.size(), 2u);
  EXPECT_EQ(keys[keys.size() - 2], "r");
  EXPECT_EQ(keys.back(), "enter");
  EXPECT_EQ(typer.status().outcome, TypingOutcome::done);
  EXPECT_EQ(typer.status().lines_done, 1u);  // the added line is not one of the program's
}

TEST(SpectrumTyper, ModeSwitchesComeBeforeTheKey) {
  // A keyword typed in E mode while the cursor shows L: EXTEND first, then the key once
  // MODE reads 1. Here the machine is scripted frame by frame: it never leaves L mode, so
  // the typer keeps asking for E mode.
  SpectrumTyper typer;
  const TypedLine line{1, 1, true, {TokenCell{0xA7, token_keyword}}};  // PI: E mode, key m
  typer.reset({line}, false, TypingErrorAction::skip, TypingStatus{});
  ScriptedSpectrum machine;
  run(typer, machine, 200);
  const auto keys = keys_of(machine);
  ASSERT_GE(keys.size(), 2u);
  EXPECT_EQ(keys[0], "1");
  EXPECT_EQ(keys[1], "caps_shift+symbol_shift");
}

TEST(SpectrumBootKeys, LoadCommandWithRepeatedKeys) {
  const auto keys = parse_spectrum_boot_keys("LOAD \"\"\n");
  ASSERT_TRUE(keys) << keys.error();
  EXPECT_EQ(*keys, (std::vector<KeyPress>{
                       {{"j", ""}, 0}, {{"symbol_shift", "p"}, 0}, {{"symbol_shift", "p"}, 0}, {{"enter", ""}, 0}}));
  const auto code = parse_spectrum_boot_keys("LOAD \"\" CODE:RUN\n");
  ASSERT_TRUE(code) << code.error();
  ASSERT_EQ(code->size(), 9u);
  EXPECT_EQ((*code)[4].keys, (KeyCombo{"caps_shift", "symbol_shift"}));
  EXPECT_EQ((*code)[5].keys, (KeyCombo{"i", ""}));
  EXPECT_EQ((*code)[7].keys, (KeyCombo{"r", ""}));
}

TEST(SpectrumBootKeys, RefusedTexts) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"load \"\"\n", "no se puede tipear 'load \"\"\n' al comienzo de una linea (se espera una palabra clave)"},
      {"RU", "no se puede tipear 'RU' al comienzo de una linea (se espera una palabra clave)"},
      {"LOAD \"\"\r\n", "no se puede tipear el caracter '\r'"},
      {"LOAD \"\xa3\"", "no se puede tipear el caracter '\xa3'"},
  };
  for (const auto& c : cases) {
    const auto keys = parse_spectrum_boot_keys(c.text);
    ASSERT_FALSE(keys) << c.text;
    EXPECT_EQ(keys.error(), c.error);
  }
}

}  // namespace
}  // namespace plena::cores::spectrum
