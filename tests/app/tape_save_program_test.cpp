// A tape SAVE answered at "Start tape, then press any key." as a person answers it: the key
// comes up again long before a real tape's block would have ended, so the ROM's BREAK test
// after the block finds SPACE up, and the tape holds the header and the data. SPACE held
// through the block's own time still breaks it after the header. Every Spectrum model that
// saves to tape, every kind of save, keys typed with -ab or pressed by an input script; the
// tape each run saved then loads in a fresh run and runs. Skipped without the shared test
// data.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "support/capture_text.hpp"
#include "support/screen_run.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using plena::test::file_bytes;
using plena::test::joined;
using plena::test::shows;
using plena::test::TempDir;

const plena::test::TextScreen spectrum_screen{48, 48, 32, 24, 1};
const std::vector<const char*> all_roms = {"spectrum.rom", "zx128_0.rom", "zx128_1.rom", "zxp2_0.rom", "zxp2_1.rom",
                                           "40092.ic7",    "40093.ic8",   "128p-0.rom",  "trd503.rom", "scorp294.rom"};

std::vector<std::uint8_t> rom_glyphs(const fs::path& bios) {
  const auto bytes = file_bytes(bios / "spectrum.rom");
  if (bytes.size() < 0x3D00 + 96 * 8) return {};
  return {bytes.begin() + 0x3D00, bytes.begin() + 0x3D00 + 96 * 8};
}

std::optional<plena::test::ScreenRun> run(const TempDir& root, std::vector<std::string> arguments, int frames) {
  return plena::test::screen_run(root, all_roms, arguments, frames, spectrum_screen, rom_glyphs);
}

// A model and how its BASIC takes RUN: one key in the 48K's keyword mode, or spelt out in
// the 128 editor; the +3 saves to its disk and loads from it unless told the tape.
struct Model {
  const char* machine;
  const char* run;
  const char* save_to_tape;
  const char* load_from_tape;
};

const Model models[] = {
    {"zx-spectrum-16k", "r", "", ""},      {"zx-spectrum-48k", "r", "", ""},
    {"zx-spectrum-128k", "RUN", "", ""},   {"zx-spectrum-plus2", "RUN", "", ""},
    {"zx-spectrum-plus2a", "RUN", "", ""}, {"zx-spectrum-plus3", "RUN", "SAVE \"t:\": ", "LOAD \"t:\": "},
    {"pentagon-128k", "RUN", "", ""},      {"scorpion-zs256", "RUN", "", ""},
};

// Named by its machine in a failure, not by its bytes.
void PrintTo(const Model& model, std::ostream* out) { *out << model.machine; }

// A kind of save: line 100 saves, and a fresh run's line 10 (with `again`, RUN typed once
// more after it) loads it back and shows `shown`.
struct Kind {
  const char* name;
  const char* save;
  const char* load;
  bool again;
  const char* shown;
};

const Kind kinds[] = {
    {"program", "SAVE \"x\"", "LOAD \"\"", true, "hola"},
    {"LINE", "SAVE \"x\" LINE 10", "LOAD \"\"", false, "hola"},
    {"CODE", "POKE 30000,42: SAVE \"x\" CODE 30000,1", "LOAD \"\" CODE: PRINT PEEK 30000", false, "42"},
    {"SCREEN$", "PRINT \"hola\": SAVE \"x\" SCREEN$", "LOAD \"\" SCREEN$", false, "hola"},
    {"DATA", "DIM a(2): LET a(1)=42: SAVE \"x\" DATA a()", "LOAD \"\" DATA a(): PRINT a(1)", false, "42"},
};

// The blocks of a .tap file, each checked for its length and checksum; none when the file
// is not one.
std::optional<std::vector<std::vector<std::uint8_t>>> tap_blocks(const fs::path& file) {
  const std::vector<std::uint8_t> bytes = file_bytes(file);
  std::vector<std::vector<std::uint8_t>> blocks;
  for (std::size_t at = 0; at < bytes.size();) {
    if (at + 2 > bytes.size()) return std::nullopt;
    const std::size_t length = bytes[at] | bytes[at + 1] << 8;
    if (length < 2 || at + 2 + length > bytes.size()) return std::nullopt;
    std::vector<std::uint8_t> block(bytes.begin() + at + 2, bytes.begin() + at + 2 + length);
    std::uint8_t parity = 0;
    for (const std::uint8_t byte : block) parity ^= byte;
    if (parity != 0) return std::nullopt;
    blocks.push_back(std::move(block));
    at += 2 + length;
  }
  return blocks;
}

// The header and the data block its length announces, and nothing else.
::testing::AssertionResult header_and_data(const fs::path& tape) {
  const auto blocks = tap_blocks(tape);
  if (!blocks) return ::testing::AssertionFailure() << tape << " is no tape";
  if (blocks->size() != 2) return ::testing::AssertionFailure() << blocks->size() << " blocks, not 2";
  const auto& header = (*blocks)[0];
  const auto& data = (*blocks)[1];
  if (header.size() != 19 || header[0] != 0x00) return ::testing::AssertionFailure() << "no header first";
  const std::size_t announced = header[12] | header[13] << 8;
  if (data[0] != 0xFF || data.size() != announced + 2) {
    return ::testing::AssertionFailure() << "data of " << data.size() - 2 << " bytes for " << announced;
  }
  return ::testing::AssertionSuccess();
}

fs::path saved_tape(const TempDir& root, const std::string& machine) {
  return root / "saves" / machine / "Cinta nueva 1.tap";
}

// An input script: the machine's options, then `keys` down together at `frame` for `hold`
// frames, or to the end of the run when `hold` is 0.
std::string script(bool fast_load, const std::vector<const char*>& keys, int frame, int hold) {
  std::string inputs;
  if (!keys.empty()) {
    inputs = fmt::format(R"({{"frame":{},"port":0,"keys":["{}"]}})", frame, fmt::join(keys, R"(",")"));
  }
  if (!keys.empty() && hold != 0) inputs += fmt::format(R"(,{{"frame":{},"port":0,"keys":[]}})", frame + hold);
  return fmt::format(R"({{"schema_version":1,"options":{{"fast_load":{}}},"inputs":[{}]}})", fast_load, inputs);
}

// The program saved on `model` in the kind, its RUN 100 typed with -ab and then `answer`
// typed at the prompt (none: an input script answers). Frames enough for the longest boot,
// the +3's, and the save.
constexpr int save_frames = 400;
constexpr int load_frames = 400;

std::vector<std::string> save_arguments(const TempDir& root, const Model& model, const Kind& kind,
                                        const std::string& answer) {
  const fs::path program =
      root.write("guarda.bas", fmt::format("10 PRINT \"hola\": STOP\n100 {}{}\n", model.save_to_tape, kind.save));
  return {model.machine,
          "-basic_file",
          program.string(),
          "-basic_method",
          "inject",
          "-ab",
          fmt::format("{} 100\n{}", model.run, answer)};
}

// A fresh run on another data root loads the tape saved and shows what the kind keeps.
void loads_back(const TempDir& saved, const Model& model, const Kind& kind) {
  const TempDir root;
  const fs::path tape = root / "cinta.tap";
  fs::copy_file(saved_tape(saved, model.machine), tape);
  const fs::path program = root.write("carga.bas", fmt::format("10 {}{}\n", model.load_from_tape, kind.load));
  const std::string typed = kind.again ? fmt::format("{0}\n{0}\n", model.run) : fmt::format("{}\n", model.run);
  const auto o = run(
      root, {model.machine, tape.string(), "-basic_file", program.string(), "-basic_method", "inject", "-ab", typed},
      load_frames);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->code, 0) << o->err;
  EXPECT_TRUE(shows(o->screen, kind.shown)) << joined(o->screen);
}

// What the keys typed at the prompt are called in a failure.
std::string key_name(const std::string& answer) { return answer == " " ? "SPACE" : answer == "\n" ? "ENTER" : answer; }

void saves_whole(const Model& model, const Kind& kind, const std::string& answer, bool load_back) {
  SCOPED_TRACE(fmt::format("{}, {}, {}", model.machine, kind.name, key_name(answer)));
  const TempDir root;
  const auto o = run(root, save_arguments(root, model, kind, answer), save_frames);
  if (!o) GTEST_SKIP() << "test data absent";
  EXPECT_EQ(o->code, 0) << o->err;
  EXPECT_TRUE(shows(o->screen, "0 OK")) << joined(o->screen);
  EXPECT_TRUE(header_and_data(saved_tape(root, model.machine)));
  if (load_back && !::testing::Test::HasFailure()) loads_back(root, model, kind);
}

class TapeSave : public ::testing::TestWithParam<Model> {};

// SPACE typed at the prompt for every kind of save, each tape loaded back; ENTER and a
// letter for a program.
TEST_P(TapeSave, AKeyTypedAtThePromptSavesHeaderAndData) {
  for (const Kind& kind : kinds) saves_whole(GetParam(), kind, " ", true);
  for (const char* answer : {"\n", "x"}) saves_whole(GetParam(), kinds[0], answer, false);
}

// A test's name for a model: its machine, with underscores.
std::string model_name(const ::testing::TestParamInfo<Model>& info) {
  std::string name = info.param.machine;
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Models, TapeSave, ::testing::ValuesIn(models), model_name);

// The 48 BASIC of the 128 models, chosen in their menus, keywords typed as keys there.
TEST(TapeSave48Basic, SpaceTypedAtThePromptSavesHeaderAndData) {
  // Typed key by key, the program is slower to reach its save than when injected.
  constexpr int typed_save_frames = 550;
  for (const char* machine : {"zx-spectrum-128k", "zx-spectrum-plus3", "pentagon-128k", "scorpion-zs256"}) {
    SCOPED_TRACE(machine);
    const TempDir root;
    const auto o = run(root, {machine, "-ab", "\x1f\x1f\x1f\n10 p\"hola\"\ns\"x\"\n "}, typed_save_frames);
    if (!o) GTEST_SKIP() << "test data absent";
    EXPECT_EQ(o->code, 0) << o->err;
    EXPECT_TRUE(shows(o->screen, "0 OK")) << joined(o->screen);
    EXPECT_TRUE(header_and_data(saved_tape(root, machine)));
  }
}

// SPACE pressed by an input script at the prompt, with fast loading on and off: a person's
// moment saves the whole program, and a key held past the header's own time (5 s) breaks
// the save after it, which the tape shows.
TEST(TapeSaveScript, SpaceHeldAPersonsMomentSavesAndHeldThroughTheBlockBreaks) {
  struct Case {
    const Model& model;
    bool fast_load;
    int hold;
    bool breaks;
  };
  const Case cases[] = {
      {models[1], true, 2, false}, {models[1], false, 2, false},  {models[1], true, 25, false},
      {models[2], true, 2, false}, {models[2], false, 25, false}, {models[5], true, 25, false},
      {models[1], true, 0, true},  {models[1], false, 0, true},   {models[2], true, 0, true},
  };
  // The prompt is up by then on every model, the +3 included.
  constexpr int press_frame = 300;
  // The header's own time on tape is 255 frames; the ROM repeats a held key after 35 more.
  constexpr int held_past_header = 270;
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{}, fast load {}, SPACE held {} frames", c.model.machine, c.fast_load,
                             c.breaks ? held_past_header : c.hold));
    const TempDir root;
    std::vector<std::string> arguments = save_arguments(root, c.model, kinds[0], "");
    const fs::path input = root.write("teclas.json", script(c.fast_load, {"space"}, press_frame, c.hold));
    arguments.insert(arguments.end(), {"-input_file", input.string()});
    // A save that breaks is seen while SPACE is still down, before the editor takes it as
    // a key of its own and clears the report.
    const auto o = run(root, arguments, press_frame + (c.breaks ? held_past_header : c.hold + 100));
    if (!o) GTEST_SKIP() << "test data absent";
    EXPECT_EQ(o->code, 0) << o->err;
    if (c.breaks) {
      EXPECT_TRUE(shows(o->screen, "D BREAK - CONT repeats")) << joined(o->screen);
      const auto blocks = tap_blocks(saved_tape(root, c.model.machine));
      ASSERT_TRUE(blocks);
      EXPECT_EQ(blocks->size(), 1u);
    } else {
      EXPECT_TRUE(shows(o->screen, "0 OK")) << joined(o->screen);
      EXPECT_TRUE(header_and_data(saved_tape(root, c.model.machine)));
    }
  }
}

// Keys typed with -ab with fast loading off save as they do with it on.
TEST(TapeSaveScript, SpaceTypedWithFastLoadingOffSavesHeaderAndData) {
  for (const Model* model : {&models[1], &models[3], &models[6]}) {
    SCOPED_TRACE(model->machine);
    const TempDir root;
    std::vector<std::string> arguments = save_arguments(root, *model, kinds[2], " ");
    const fs::path input = root.write("lento.json", script(false, {}, 0, 0));
    arguments.insert(arguments.end(), {"-input_file", input.string()});
    const auto o = run(root, arguments, save_frames);
    if (!o) GTEST_SKIP() << "test data absent";
    EXPECT_EQ(o->code, 0) << o->err;
    EXPECT_TRUE(shows(o->screen, "0 OK")) << joined(o->screen);
    EXPECT_TRUE(header_and_data(saved_tape(root, model->machine)));
  }
}

// The Scorpion's 48 BASIC, chosen in its menu: its ROM reports an error through its service
// ROM, which it pages in with port 0x1FFD while the 48 BASIC's lock holds port 0x7FFD. Each
// report shows, and the program is still there for LIST (K) after it. The BREAK comes from
// SPACE held through the header of a save.
TEST(Scorpion48Basic, ReportsItsErrorsAndKeepsTheProgram) {
  struct Case {
    const char* typed;
    bool space_held;
    const char* report;
  };
  const Case cases[] = {
      {"p1/0\n", false, "6 Number too big, 0:1"},
      {"pz\n", false, "2 Variable not found, 0:1"},
      {"s\"x\"\n", true, "D BREAK - CONT repeats, 0:1"},
  };
  const std::string program = "\x1f\x1f\x1f\n10 p\"hola\"\n";
  // The command is in by then, and the save's prompt up; SPACE held past the header's own
  // time (255 frames) breaks the save, seen before the editor takes SPACE as a key.
  constexpr int typed_frame = 450;
  constexpr int report_frames = 720;
  constexpr int list_frame = 800;
  constexpr int listed_frames = 900;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    for (const bool listed : {false, true}) {
      const TempDir root;
      std::string inputs;
      if (c.space_held) {
        inputs = fmt::format(R"({{"frame":{},"port":0,"keys":["space"]}})", typed_frame);
        if (listed) inputs += fmt::format(R"(,{{"frame":{},"port":0,"keys":[]}})", report_frames);
      }
      if (listed) {
        if (!inputs.empty()) inputs += ",";
        inputs += fmt::format(R"({{"frame":{},"port":0,"keys":["k"]}},{{"frame":{},"port":0,"keys":[]}},)"
                              R"({{"frame":{},"port":0,"keys":["enter"]}},{{"frame":{},"port":0,"keys":[]}})",
                              list_frame, list_frame + 5, list_frame + 30, list_frame + 35);
      }
      const fs::path input =
          root.write("teclas.json", fmt::format(R"({{"schema_version":1,"options":{{}},"inputs":[{}]}})", inputs));
      const auto o = run(root, {"scorpion-zs256", "-ab", program + c.typed, "-input_file", input.string()},
                         listed ? listed_frames : report_frames);
      if (!o) GTEST_SKIP() << "test data absent";
      EXPECT_EQ(o->code, 0) << o->err;
      if (listed) {
        EXPECT_TRUE(shows(o->screen, "10 PRINT \"hola\"")) << joined(o->screen);
        EXPECT_TRUE(shows(o->screen, "0 OK")) << joined(o->screen);
      } else {
        EXPECT_TRUE(shows(o->screen, c.report)) << joined(o->screen);
      }
    }
  }
}

// Keys held at the prompt by an input script for a while, but let go within the header's
// own time on tape (255 frames): on the machine they come up while the ROM writes the header
// and reads no keys, so the ROM's key repeat never sees them, and nothing of them reaches
// the editor after the save. The screen is the one a SPACE tapped for 2 frames leaves: "0
// OK" and an empty edit line, and the tape holds header and data.
class TapeSaveHeldKey : public ::testing::TestWithParam<Model> {};

TEST_P(TapeSaveHeldKey, AKeyLetGoWithinTheHeaderLeavesNothingAfterTheSave) {
  const Model& model = GetParam();
  constexpr int press_frame = 300;
  // The longest hold, the ROM's second after the header and the data, with frames to spare.
  constexpr int frames = press_frame + 200 + 150;
  const auto save = [&](const std::vector<const char*>& keys, bool fast_load, int hold) {
    const TempDir root;
    std::vector<std::string> arguments = save_arguments(root, model, kinds[0], "");
    const fs::path input = root.write("teclas.json", script(fast_load, keys, press_frame, hold));
    arguments.insert(arguments.end(), {"-input_file", input.string()});
    auto o = run(root, arguments, frames);
    if (o) {
      EXPECT_TRUE(header_and_data(saved_tape(root, model.machine)));
    }
    return o;
  };
  const auto tapped = save({"space"}, true, 2);
  if (!tapped) GTEST_SKIP() << "test data absent";
  ASSERT_EQ(tapped->code, 0) << tapped->err;
  ASSERT_TRUE(shows(tapped->screen, "0 OK")) << joined(tapped->screen);
  struct Case {
    std::vector<const char*> keys;
    bool fast_load;
    int hold;
  };
  std::vector<Case> cases;
  for (const std::vector<const char*>& keys :
       std::vector<std::vector<const char*>>{{"enter"}, {"x"}, {"5"}, {"symbol_shift", "p"}}) {
    for (const int hold : {60, 100, 200}) cases.push_back({keys, true, hold});
    cases.push_back({keys, false, 100});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} held {} frames, fast load {}", fmt::join(c.keys, "+"), c.hold, c.fast_load));
    const auto o = save(c.keys, c.fast_load, c.hold);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->code, 0) << o->err;
    EXPECT_EQ(o->screen, tapped->screen) << joined(o->screen);
  }
}

INSTANTIATE_TEST_SUITE_P(Models, TapeSaveHeldKey, ::testing::ValuesIn(models), model_name);

// A program's own save through the ROM's SA-BYTES (0x04C2), called with carry clear for a
// header of 17 bytes and then 100 bytes of data: after each it finds what the ROM's routine
// leaves after a good save, carry set above all. The machine code keeps IX, HL, DE, BC, AF
// and AF' after each call, and BASIC prints them: IX past the block's last byte, HL 0, DE
// 65535, BC 14, AF 81 (A 0; carry, half carry and zero set), AF' 3514. Fast loading on and
// off.
class TapeSaveRomCall : public ::testing::TestWithParam<Model> {};

TEST_P(TapeSaveRomCall, SaBytesLeavesCarrySetAfterHeaderAndData) {
  const Model& model = GetParam();
  constexpr std::uint16_t code_at = 30000;
  constexpr std::uint16_t kept_at = 30200;
  constexpr std::uint16_t kept_size = 12;
  // LD (n),IX; LD (n+2),HL; LD (n+4),DE; LD (n+6),BC; PUSH AF; POP HL; LD (n+8),HL;
  // EX AF,AF'; PUSH AF; POP HL; LD (n+10),HL; EX AF,AF'.
  const auto keep = [](std::vector<int>& code, int at) {
    const auto word = [&](int value) { code.insert(code.end(), {value & 0xFF, value >> 8}); };
    code.insert(code.end(), {0xDD, 0x22});
    word(at);
    code.push_back(0x22);
    word(at + 2);
    code.insert(code.end(), {0xED, 0x53});
    word(at + 4);
    code.insert(code.end(), {0xED, 0x43});
    word(at + 6);
    code.insert(code.end(), {0xF5, 0xE1, 0x22});
    word(at + 8);
    code.insert(code.end(), {0x08, 0xF5, 0xE1, 0x22});
    word(at + 10);
    code.push_back(0x08);
  };
  // The header follows the code, whose length is known once it is written: LD IX,header;
  // LD DE,17; XOR A; CALL 0x04C2, then LD IX,16384; LD DE,100; LD A,0xFF; OR A; CALL 0x04C2.
  std::vector<int> code = {0xDD, 0x21, 0, 0, 0x11, 17, 0, 0xAF, 0xCD, 0xC2, 0x04};
  keep(code, kept_at);
  code.insert(code.end(), {0xDD, 0x21, 0x00, 0x40, 0x11, 100, 0, 0x3E, 0xFF, 0xB7, 0xCD, 0xC2, 0x04});
  keep(code, kept_at + kept_size);
  code.push_back(0xC9);
  const int header_at = code_at + static_cast<int>(code.size());
  code[2] = header_at & 0xFF;
  code[3] = header_at >> 8;
  // A CODE header: "regs", 100 bytes from 16384.
  code.insert(code.end(), {3, 'r', 'e', 'g', 's', ' ', ' ', ' ', ' ', ' ', ' ', 100, 0, 0x00, 0x40, 0x00, 0x80});
  const std::string program = fmt::format(
      "10 CLEAR {0}\n20 FOR i=0 TO {1}: READ b: POKE {2}+i,b: NEXT i\n30 RANDOMIZE USR {2}\n"
      "40 FOR m={3} TO {4} STEP {5}: FOR k=0 TO 10 STEP 2: PRINT PEEK (m+k)+256*PEEK (m+k+1);\" \";: NEXT k: "
      "PRINT: NEXT m: STOP\n50 DATA {6}\n",
      code_at - 1, code.size() - 1, code_at, kept_at, kept_at + kept_size, kept_size, fmt::join(code, ","));
  for (const bool fast_load : {true, false}) {
    SCOPED_TRACE(fmt::format("fast load {}", fast_load));
    const TempDir root;
    const fs::path source = root.write("llamada.bas", program);
    const fs::path input = root.write("opciones.json", script(fast_load, {}, 0, 0));
    const auto o = run(root,
                       {model.machine, "-basic_file", source.string(), "-basic_method", "inject", "-ab",
                        fmt::format("{}\n", model.run), "-input_file", input.string()},
                       save_frames);
    if (!o) GTEST_SKIP() << "test data absent";
    EXPECT_EQ(o->code, 0) << o->err;
    EXPECT_TRUE(shows(o->screen, fmt::format("{} 0 65535 14 81 3514", header_at + 17 + 1))) << joined(o->screen);
    EXPECT_TRUE(shows(o->screen, fmt::format("{} 0 65535 14 81 3514", 0x4000 + 100 + 1))) << joined(o->screen);
    EXPECT_TRUE(header_and_data(saved_tape(root, model.machine)));
  }
}

INSTANTIATE_TEST_SUITE_P(Models, TapeSaveRomCall, ::testing::ValuesIn(models), model_name);

}  // namespace
