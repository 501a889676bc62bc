// What a run types, loads and sets at start, through the program's own road on the real
// ROMs: the final capture's screen is read back as text. Skipped without the shared test
// data.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "media/dsk.hpp"
#include "media/dsk_fixture.hpp"
#include "media/trd_fixture.hpp"
#include "support/capture_text.hpp"
#include "support/run_executable.hpp"
#include "support/screen_run.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"

namespace {

using plena::test::joined;
using plena::test::shows;

struct Machine {
  const char* id;
  std::vector<const char*> roms;
  plena::test::TextScreen screen;
  const char* charset_rom;  // the ROM holding the character set, from code 0x20 at `charset_at`
  std::size_t charset_at;
  // The characters of the ROM's set in its own order when that is not ASCII's ('\x01' for
  // those that have no ASCII form).
  std::string_view charset_order = {};
};

const Machine spectrum_16k{"zx-spectrum-16k", {"spectrum.rom"}, {48, 48, 32, 24, 1}, "spectrum.rom", 0x3D00};
const Machine spectrum_48k{"zx-spectrum-48k", {"spectrum.rom"}, {48, 48, 32, 24, 1}, "spectrum.rom", 0x3D00};
const Machine spectrum_128k{
    "zx-spectrum-128k", {"zx128_0.rom", "zx128_1.rom"}, {48, 48, 32, 24, 1}, "zx128_1.rom", 0x3D00};
const Machine spectrum_plus2{
    "zx-spectrum-plus2", {"zxp2_0.rom", "zxp2_1.rom"}, {48, 48, 32, 24, 1}, "zxp2_1.rom", 0x3D00};
// The 48K BASIC of the +2A and the +3 is the second half of their second ROM.
const Machine spectrum_plus2a{
    "zx-spectrum-plus2a", {"40092.ic7", "40093.ic8"}, {48, 48, 32, 24, 1}, "40093.ic8", 0x7D00};
const Machine spectrum_plus3{"zx-spectrum-plus3", {"40092.ic7", "40093.ic8"}, {48, 48, 32, 24, 1}, "40093.ic8", 0x7D00};
const Machine pentagon{
    "pentagon-128k", {"128p-0.rom", "zx128_1.rom", "trd503.rom"}, {48, 48, 32, 24, 1}, "zx128_1.rom", 0x3D00};
// The Scorpion's 48K BASIC is the second of the four banks of its ROM.
const Machine scorpion{"scorpion-zs256", {"scorp294.rom"}, {48, 48, 32, 24, 1}, "scorp294.rom", 0x7D00};
// Mode 1: 40 columns, each pixel two capture pixels wide.
const Machine cpc_6128{"cpc-6128", {"cpc6128.rom", "cpcados.rom"}, {64, 36, 40, 25, 2}, "cpc6128.rom", 0x3900};
const Machine cpc_464{"cpc-464", {"cpc464.rom"}, {64, 36, 40, 25, 2}, "cpc464.rom", 0x3900};
// The Plus firmware draws the 6128's characters.
const Machine cpc_6128_plus{
    "cpc-6128-plus", {"plus_en.bin", "cpc6128.rom"}, {64, 36, 40, 25, 2}, "cpc6128.rom", 0x3900};
const Machine zx81{
    "zx81",
    {"zx81b.rom"},
    {48, 48, 32, 24, 1},
    "zx81b.rom",
    0x1E00,
    "\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\"\x01$:?()><=+-*/;,.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"};

using Run = plena::test::ScreenRun;
using plena::test::file_bytes;

// `plenumbra <machine> <arguments> -headless -frames <frames>` on a data root holding the
// machine's ROMs; none when a ROM is absent from the test data.
std::optional<Run> run(const plena::test::TempDir& root, const Machine& machine, std::vector<std::string> arguments,
                       int frames) {
  arguments.insert(arguments.begin(), machine.id);
  return plena::test::screen_run(
      root, machine.roms, arguments, frames, machine.screen,
      [&](const std::filesystem::path& bios) -> std::vector<std::uint8_t> {
        const std::vector<std::uint8_t> rom = file_bytes(bios / machine.charset_rom);
        const std::size_t glyphs_in_rom = machine.charset_order.empty() ? 96 : machine.charset_order.size();
        if (rom.size() < machine.charset_at + glyphs_in_rom * 8) return {};
        std::vector<std::uint8_t> glyphs(rom.begin() + static_cast<std::ptrdiff_t>(machine.charset_at),
                                         rom.begin() + static_cast<std::ptrdiff_t>(machine.charset_at + 96 * 8));
        if (!machine.charset_order.empty()) {
          std::fill(glyphs.begin(), glyphs.end(), 0);
          for (std::size_t index = 0; index < machine.charset_order.size(); ++index) {
            const auto code = static_cast<unsigned char>(machine.charset_order[index]);
            if (code < 0x20 || code > 0x7F) continue;
            std::copy_n(rom.begin() + static_cast<std::ptrdiff_t>(machine.charset_at + index * 8), 8,
                        glyphs.begin() + static_cast<std::ptrdiff_t>((code - 0x20) * 8));
          }
        }
        return glyphs;
      });
}

// A program zmakebas saved with autostart at line 10, or nothing without zmakebas.
std::optional<std::filesystem::path> spectrum_tape(const plena::test::TempDir& root) {
  if (!std::filesystem::exists("/usr/bin/zmakebas")) return std::nullopt;
  const auto source = root.write("cinta.bas", "10 PRINT \"CINTA\"\n");
  const auto tap = root / "cinta.tap";
  if (plena::test::run_executable("/usr/bin/zmakebas", {"-a", "10", "-o", tap.string(), source.string()}).code != 0) {
    return std::nullopt;
  }
  return tap;
}

// A start-up command waits for the machine to read its keyboard instead of being lost in
// its start, and takes the place of the content's own start-up typing.
TEST(StartUpTyping, ACommandIsTypedOnceTheMachineIsReady) {
  plena::test::TempDir root;
  const auto tape = spectrum_tape(root);
  if (!tape) PLENA_SKIP_ABSENT() << "zmakebas absent";
  const auto disk =
      root.write("disco.dsk", plena::media::test::cpc_data_disk({{"DISK    BAS", "10 PRINT \"DISCO\"\r\n\x1a"},
                                                                 {"GAME    BAS", "10 PRINT \"JUEGO\"\r\n\x1a"}}));
  // A TR-DOS disk with no BASIC program to boot: TR-DOS shows its own prompt.
  const auto trd = root.write(
      "datos.trd", plena::media::test::trd_with_file("datos", 'C', 32768, 16, std::vector<std::uint8_t>(16)));
  struct Case {
    const Machine* machine;
    std::vector<std::string> arguments;
    std::vector<std::string> shown;
    std::vector<std::string> not_shown;
  };
  const std::vector<Case> cases = {
      // On the 48K a keyword is one key in K mode: p is PRINT, j is LOAD.
      {&spectrum_48k, {"-ab", "p6*7\\n"}, {"42", "0 OK, 0:1"}, {}},
      {&spectrum_48k, {tape->string(), "-ab", "j\"\"\\n"}, {"CINTA"}, {}},
      {&spectrum_48k, {tape->string(), "-ab", "p6*7\\n"}, {"42"}, {"CINTA"}},
      // The 128K's start menu takes ENTER for its first entry, the tape loader.
      {&spectrum_128k, {"-ab", "\\n"}, {"To cancel - press BREAK twice"}, {}},
      // A disk starts the TR-DOS machines in TR-DOS, which reads the disk before it takes
      // keys; in its K mode k is LIST, the catalogue.
      {&pentagon, {trd.string(), "-ab", "k\\n"}, {"1 File(s)", "datos"}, {}},
      {&scorpion, {trd.string(), "-ab", "k\\n"}, {"1 File(s)", "datos"}, {}},
      {&cpc_6128, {disk.string(), "-ab", "RUN\"GAME\"\\n"}, {"RUN\"GAME\"", "JUEGO"}, {"DISCO", "run\""}},
      // Without content the firmware scans its keyboard only from about its 55th frame.
      {&cpc_6128, {"-ab", "PRINT 6*7\\n"}, {"PRINT 6*7", "42"}, {}},
      {&cpc_464, {"-ab", "PRINT 6*7\\n"}, {"PRINT 6*7", "42"}, {}},
      // The Plus passes its start menu first, into BASIC.
      {&cpc_6128_plus, {"-ab", "PRINT 6*7\\n"}, {"PRINT 6*7", "42"}, {}},
      {&cpc_6128_plus, {disk.string(), "-ab", "RUN\"GAME\"\\n"}, {"RUN\"GAME\"", "JUEGO"}, {"DISCO", "run\""}},
      // In K mode p is PRINT.
      {&zx81, {"-ab", "p6*7\\n"}, {"42", "0/0"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine->id + std::string(" ") + c.arguments.back());
    plena::test::TempDir data;
    const auto result = run(data, *c.machine, c.arguments, 400);
    if (!result) PLENA_SKIP_ABSENT() << "test data absent for " << c.machine->id;
    ASSERT_EQ(result->code, 0) << result->err;
    for (const std::string& text : c.shown)
      EXPECT_TRUE(shows(result->screen, text)) << text << "\n" << joined(result->screen);
    for (const std::string& text : c.not_shown) {
      EXPECT_FALSE(shows(result->screen, text)) << text << "\n" << joined(result->screen);
    }
  }
}

// An injected start-up program waits for the BASIC prompt (on the 128K models past the start
// menu), and the start-up command typed after it lists or runs it.
TEST(StartUpProgram, AnInjectedProgramWaitsForThePrompt) {
  plena::test::TempDir root;
  const auto program = root.write("hola.bas", "10 PRINT \"HOLA DESDE PLENUMBRA\"\n20 PRINT 6*7\n");
  struct Case {
    const Machine* machine;
    const char* command;
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      {&spectrum_48k, "r\\n", {"HOLA DESDE PLENUMBRA", "42", "0 OK, 20:1"}},
      // Listed lines wrap at the 32nd column.
      {&spectrum_48k, "k\\n", {"10 PRINT \"HOLA DESDE PLENUMBRA", "20 PRINT 6*7"}},
      {&spectrum_128k, "RUN\\n", {"HOLA DESDE PLENUMBRA", "42", "0 OK, 20:1"}},
      {&spectrum_128k, "LIST\\n", {"10 PRINT \"HOLA DESDE PLENUMBRA", "20 PRINT 6*7"}},
      {&pentagon, "RUN\\n", {"HOLA DESDE PLENUMBRA", "42", "0 OK, 20:1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine->id + std::string(" ") + c.command);
    plena::test::TempDir data;
    const auto result =
        run(data, *c.machine, {"-basic_file", program.string(), "-basic_method", "inject", "-ab", c.command}, 700);
    if (!result) PLENA_SKIP_ABSENT() << "test data absent for " << c.machine->id;
    ASSERT_EQ(result->code, 0) << result->err;
    for (const std::string& text : c.shown)
      EXPECT_TRUE(shows(result->screen, text)) << text << "\n" << joined(result->screen);
  }
}

// A start-up program that cannot be placed fails the run with the reason: a machine that
// never comes to its prompt (a cartridge that only loops), or a line the editor rejects,
// instead of running on without the program.
TEST(StartUpProgram, AProgramThatCannotBePlacedFailsTheRun) {
  plena::test::TempDir root;
  std::vector<std::uint8_t> loop(0x4000, 0);
  loop[0] = 0xF3;  // DI
  loop[1] = 0x18;  // JR $
  loop[2] = 0xFE;
  const auto cartridge = root.write("bucle.rom", loop);
  struct Case {
    const char* program;
    std::vector<std::string> arguments;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"10 PRINT \"HOLA\"\n",
       {cartridge.string(), "-basic_method", "inject"},
       "programa BASIC del arranque: no se cargo: la maquina no llego al prompt del BASIC"},
      {"10 PRINT 6*7\n20 PRINT 1+\n",
       {"-ab", "r\\n"},
       "programa BASIC del arranque: no se cargo: la maquina rechazo una linea (linea 20 del BASIC, linea 2 del archivo)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    plena::test::TempDir data;
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("-basic_file");
    arguments.push_back(data.write("programa.bas", c.program).string());
    const auto result = run(data, spectrum_48k, arguments, 1600);
    if (!result) PLENA_SKIP_ABSENT() << "test data absent: roms/spectrum.rom";
    EXPECT_EQ(result->code, 4) << result->err;
    EXPECT_NE(result->err.find(c.reason), std::string::npos) << result->err;
  }
}

// The start-up program on every Spectrum model, without a medium, with a tape and with a
// disk given as content, typed and injected: the run ends in BASIC with the program, and
// the command typed after it runs it. The medium's own start (its boot keys, the +3's
// loader, TR-DOS) gives way to the program; the program on the medium never runs.
enum class Medium { none, tape, disk };

struct StartUpRow {
  const Machine* machine;
  Medium medium;
  bool injected;
  int frames;               // enough to show the result, with room to spare
  const char* command;      // RUN: the R key alone where the 48K editor reads keywords from K mode
  const char* refusal{""};  // why the row cannot apply, as the run says; empty when it runs
};

std::string row_text(const StartUpRow& row) {
  std::string text = row.machine->id;
  text += row.medium == Medium::none ? " none" : row.medium == Medium::tape ? " tape" : " disk";
  text += row.injected ? " injected" : " typed";
  return text;
}

void PrintTo(const StartUpRow& row, std::ostream* out) { *out << row_text(row); }

std::string row_name(const ::testing::TestParamInfo<StartUpRow>& info) {
  std::string name = row_text(info.param);
  std::replace(name.begin(), name.end(), '-', '_');
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

std::vector<StartUpRow> start_up_rows() {
  // Frames typed and injected for each model; its disk, when it has a drive.
  struct Model {
    const Machine* machine;
    int typed;
    int injected;
    const char* command;
    bool has_drive;
  };
  const char* no_drive = "disco.dsk: los discos .dsk necesitan otra maquina (zx-spectrum-plus3)";
  const std::vector<Model> models = {
      {&spectrum_16k, 250, 200, "r\\n", false},      {&spectrum_48k, 300, 250, "r\\n", false},
      {&spectrum_128k, 450, 350, "RUN\\n", false},   {&spectrum_plus2, 450, 350, "RUN\\n", false},
      {&spectrum_plus2a, 500, 350, "RUN\\n", false}, {&spectrum_plus3, 550, 420, "RUN\\n", true},
      {&pentagon, 450, 350, "RUN\\n", true},         {&scorpion, 750, 600, "RUN\\n", true},
  };
  std::vector<StartUpRow> rows;
  for (const Model& model : models) {
    for (const Medium medium : {Medium::none, Medium::tape, Medium::disk}) {
      for (const bool injected : {false, true}) {
        const char* refusal = medium == Medium::disk && !model.has_drive ? no_drive : "";
        rows.push_back(StartUpRow{model.machine, medium, injected, injected ? model.injected : model.typed,
                                  model.command, refusal});
      }
    }
  }
  return rows;
}

class StartUpTable : public ::testing::TestWithParam<StartUpRow> {
 protected:
  // The media of every row, made once: a tape and a TR-DOS disk each holding a program that
  // would print its own word, and a blank +3 disk.
  static void SetUpTestSuite() {
    media_ = std::make_unique<plena::test::TempDir>();
    const auto source = media_->write("cinta.bas", "10 PRINT \"CINTA\"\n");
    const auto tap = *media_ / "cinta.tap";
    if (!std::filesystem::exists("/usr/bin/zmakebas") ||
        plena::test::run_executable("/usr/bin/zmakebas", {"-a", "10", "-o", tap.string(), source.string()}).code != 0) {
      return;
    }
    const auto disk_source = media_->write("disco.bas", "10 PRINT \"DISCO\"\n");
    const auto disk_tap = *media_ / "disco.tap";
    plena::test::run_executable("/usr/bin/zmakebas", {"-a", "10", "-o", disk_tap.string(), disk_source.string()});
    media_->write("disco.trd",
                  plena::media::test::trd_with_program("disco", plena::media::test::tap_program(file_bytes(disk_tap))));
    plena::media::NewDiskFormat plus3_format;
    plus3_format.boot_data = {0x00, 0x00, 0x28, 0x09, 0x02, 0x01, 0x03, 0x02, 0x2A, 0x52};
    media_->write("disco.dsk", *plena::media::new_formatted_disk(plus3_format));
    made_ = true;
  }
  static void TearDownTestSuite() { media_.reset(); }

  static std::unique_ptr<plena::test::TempDir> media_;
  static bool made_;
};

std::unique_ptr<plena::test::TempDir> StartUpTable::media_;
bool StartUpTable::made_ = false;

TEST_P(StartUpTable, TheProgramRunsAfterTheStart) {
  const StartUpRow& row = GetParam();
  if (!made_) PLENA_SKIP_ABSENT() << "zmakebas absent";
  plena::test::TempDir data;
  const auto program = data.write("programa.bas", "10 PRINT 6*7\n");
  std::vector<std::string> arguments;
  const bool trdos = row.machine == &pentagon || row.machine == &scorpion;
  if (row.medium == Medium::tape) arguments.push_back((*media_ / "cinta.tap").string());
  if (row.medium == Medium::disk) arguments.push_back((*media_ / (trdos ? "disco.trd" : "disco.dsk")).string());
  arguments.insert(arguments.end(), {"-basic_file", program.string(), "-basic_method", row.injected ? "inject" : "type",
                                     "-ab", row.command});
  const auto result = run(data, *row.machine, arguments, row.frames);
  if (!result) PLENA_SKIP_ABSENT() << "test data absent for " << row.machine->id;
  if (*row.refusal != '\0') {
    EXPECT_EQ(result->code, 3) << result->err;
    EXPECT_NE(result->err.find(row.refusal), std::string::npos) << result->err;
    return;
  }
  ASSERT_EQ(result->code, 0) << result->err;
  EXPECT_TRUE(shows(result->screen, "42")) << joined(result->screen);
  EXPECT_TRUE(shows(result->screen, "0 OK, 10:1")) << joined(result->screen);
  EXPECT_FALSE(shows(result->screen, "CINTA")) << joined(result->screen);
  EXPECT_FALSE(shows(result->screen, "DISCO")) << joined(result->screen);
}

INSTANTIATE_TEST_SUITE_P(EveryModel, StartUpTable, ::testing::ValuesIn(start_up_rows()), row_name);

// An input script sets the options a machine changes while it runs; one that reshapes the
// machine is refused with where it is chosen instead.
TEST(InputScriptOptions, OptionsChosenAtStartSayWhereTheyAreChosen) {
  struct Case {
    const Machine* machine;
    const char* options;
    const char* refusal;  // empty when the run goes through
  };
  const std::vector<Case> cases = {
      {&cpc_6128, R"({"fast_load": true, "tape_sound": false})", ""},
      {&cpc_6128, R"({"crtc_type": "0"})", "opcion crtc_type: la maquina la elige al arrancar, no durante la corrida"},
      {&spectrum_48k, R"({"issue": "2"})", "opcion issue: la maquina la elige al arrancar, no durante la corrida"},
      {&spectrum_48k, R"({"uspeech": true})", "opcion uspeech: la maquina la elige al arrancar, no durante la corrida"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    plena::test::TempDir root;
    const auto script = root.write(
        "guion.json", std::string(R"({"schema_version": 1, "options": )") + c.options + R"(, "inputs": []})");
    const auto result = run(root, *c.machine, {"-input_file", script.string()}, 10);
    if (!result) PLENA_SKIP_ABSENT() << "test data absent for " << c.machine->id;
    if (std::string(c.refusal).empty()) {
      EXPECT_EQ(result->code, 0) << result->err;
    } else {
      EXPECT_NE(result->code, 0);
      EXPECT_NE(result->err.find(c.refusal), std::string::npos) << result->err;
      EXPECT_NE(result->err.find("config/<maquina>/system.json o en la ventana Hardware"), std::string::npos);
    }
  }
}

// Start-up programs typed and injected on every Spectrum model, each followed by the command
// that runs it. The last line of the programs that run adds up the bytes of the program area
// and prints the sum: typed and injected, every model must store the very same bytes. A
// program either method refuses is refused by both with the same reason, before the
// machine starts where its text alone tells.
struct ProgramRow {
  const Machine* machine;
  bool injected;
  std::string program;  // the program's name in the table below
};

std::string program_row_text(const ProgramRow& row) {
  return row.machine->id + std::string(row.injected ? " injected " : " typed ") + row.program;
}

void PrintTo(const ProgramRow& row, std::ostream* out) { *out << program_row_text(row); }

std::string program_row_name(const ::testing::TestParamInfo<ProgramRow>& info) {
  std::string name = program_row_text(info.param);
  std::replace(name.begin(), name.end(), '-', '_');
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

const std::string program_sum_line =
    "LET c=0: FOR a=PEEK 23635+256*PEEK 23636 TO PEEK 23627+256*PEEK 23628-1: LET c=c+PEEK a: NEXT a: PRINT "
    "\"C=\";c";

struct StartProgram {
  std::string name;
  std::string text;
  std::vector<std::string> shown;  // on the screen once it ran
  std::string refusal;             // the run's message when refused by every model and method
  // The typed method's message on the 128 editors, which would store a line otherwise than
  // written; injected, the program runs there too.
  std::string typed_128k_refusal = {};
  int extra_frames = 0;  // for a long line, typed and summed
};

// The typed method's refusal of a line the 128 editors would change, naming it: line 20 of
// BASIC, the second of the file, unless told.
std::string typed_128k_refusal(std::string_view reason, int basic_line = 20, int file_line = 2) {
  return fmt::format("no se cargo: el editor de 128 BASIC {} (linea {} del BASIC, linea {} del archivo)", reason,
                     basic_line, file_line);
}

const std::vector<StartProgram>& start_programs() {
  static const std::vector<StartProgram> programs = [] {
    // 25 lines: the listing fills the screen while it is typed, and a lost or changed line
    // changes the sum.
    std::string sum = "10 LET s=0\n";
    for (int i = 2; i <= 24; ++i) sum += std::to_string(10 * i) + " LET s=s+" + std::to_string(i) + "\n";
    sum += "250 PRINT \"S=\";s\n260 " + program_sum_line + "\n";
    return std::vector<StartProgram>{
        {"suma", sum, {"S=299", "C=27164", "0 OK, 260:5"}, ""},
        {"textos",
         "10 REM a:print me\n20 PRINT \"LET x=1: GO TO 10\"\n30 PRINT \"a<b>c\";LEN \"a=b\"\n40 " + program_sum_line +
             "\n",
         {"LET x=1: GO TO 10", "a<b>c3", "C=10385", "0 OK, 40:5"},
         ""},
        {"operadores",
         "10 PRINT LEN \"a<=b\";LEN \"x<>y\"\n20 " + program_sum_line + "\n",
         {"44", "C=7885"},
         "",
         typed_128k_refusal(
             "cambiaria <=, >= o <> dentro de una cadena o de un REM (con -basic_method inject se carga tal cual)", 10,
             1)},
        // The 128 editors turn them into their tokens in a REM too.
        {"rem_operadores",
         "10 PRINT \"R\"\n20 REM a<=b c>=d e<>f\n30 " + program_sum_line + "\n",
         {"R", "C=8115"},
         "",
         typed_128k_refusal(
             "cambiaria <=, >= o <> dentro de una cadena o de un REM (con -basic_method inject se carga tal cual)")},
        // 464 characters typed into a 128 editor: one more than it takes.
        {"linea_larga",
         "10 PRINT \"L\"\n20 REM " + std::string(457, 'x') + "\n30 " + program_sum_line + "\n",
         {"L", "C=62110"},
         "",
         typed_128k_refusal(
             "no toma una linea de mas de 463 caracteres tipeados (con -basic_method inject se carga tal cual)"),
         4000},
        // The graphics of UDG T and U have the codes the 128 editors give SPECTRUM and PLAY
        // (and 128 BASIC prints them as those words); both methods store the same bytes.
        {"udg_t_u",
         "10 PRINT \"G\"\n20 PRINT \"\\t\\u\"\n30 " + program_sum_line + "\n",
         {"G", "C=7473"},
         "",
         typed_128k_refusal("cambiaria los graficos de UDG T y U por SPECTRUM y PLAY (con -basic_method inject se "
                            "carga tal cual)")},
        {"parentesis",
         "10 PRINT 1\n20 PRINT (1+2\n30 PRINT 3\n",
         {},
         "programa BASIC del arranque: no se cargo: BASIC rechaza una linea: sus parentesis no cierran (linea 20 del "
         "BASIC, linea 2 del archivo)"},
        {"escape",
         "10 PRINT 1\n20 PRINT \"\\x\"\n",
         {},
         "no se cargo: tiene una secuencia de escape que no vale (linea 20 del BASIC, linea 2 del archivo)"},
        {"numero",
         "10 PRINT 1\n20 PRINT 1e99\n",
         {},
         "no se cargo: tiene un numero que la maquina no puede guardar (linea 20 del BASIC, linea 2 del archivo)"},
        {"caracter",
         "10 PRINT 1\n20 PRINT \"a\xc3\xb1o\"\n",
         {},
         "no se cargo: tiene un caracter que la maquina no puede tipear (linea 20 del BASIC, linea 2 del archivo)"},
        // The ROM's bytes in a DEF FN's parameter slots, and the space the 128K editors drop
        // from a line's end, are stored the same by both methods.
        {"def_fn", "10 DEF FN a(x)=x+1\n20 PRINT \"F=\";FN a(1);\"dbl\";1 \n30 PRINT \"Z\"\n", {"F=2dbl1", "Z"}, ""},
        // The 128 editors would take line 20 as `PRINT "R=";1n<;2n>`, and refuse it; their
        // BASIC runs the line as written.
        {"signo_pegado",
         "10 LET n=2\n20 PRINT \"R=\";1<n;2>n\n",
         {"R=10"},
         "",
         typed_128k_refusal("cambia de lugar un < o > pegado a un nombre (escriba un espacio entre el signo y el "
                            "nombre; con -basic_method inject se carga tal cual)")},
        {"vacio", "\n\n", {}, "no tiene ninguna linea numerada"},
        {"sin_numero", "10 PRINT 1\nPOKE 32000,77\n", {}, "la linea 2 de "},
    };
  }();
  return programs;
}

std::vector<ProgramRow> program_rows() {
  std::vector<ProgramRow> rows;
  for (const Machine* machine : {&spectrum_16k, &spectrum_48k, &spectrum_128k, &spectrum_plus2, &spectrum_plus2a,
                                 &spectrum_plus3, &pentagon, &scorpion}) {
    for (const bool injected : {false, true}) {
      for (const StartProgram& program : start_programs()) rows.push_back(ProgramRow{machine, injected, program.name});
    }
  }
  return rows;
}

class StartProgramTable : public ::testing::TestWithParam<ProgramRow> {};

TEST_P(StartProgramTable, TheProgramIsStoredAsWrittenOrRefused) {
  const ProgramRow& row = GetParam();
  const StartProgram& program = *std::find_if(start_programs().begin(), start_programs().end(),
                                              [&](const StartProgram& p) { return p.name == row.program; });
  const bool editor48 = row.machine == &spectrum_16k || row.machine == &spectrum_48k;
  // Typing costs some 6 frames a key and, on the 128K editors, some 60 more a line.
  // The sum of the program's bytes takes BASIC some 10 seconds.
  const int frames = (row.injected ? 1300 : editor48 ? 5000 : 6500) + program.extra_frames;
  plena::test::TempDir data;
  const auto file = data.write("programa.bas", program.text);
  const auto result = run(data, *row.machine,
                          {"-basic_file", file.string(), "-basic_method", row.injected ? "inject" : "type", "-ab",
                           editor48 ? "r\\n" : "RUN\\n"},
                          frames);
  if (!result) PLENA_SKIP_ABSENT() << "test data absent for " << row.machine->id;
  std::string refusal = program.refusal;
  if (refusal.empty() && !row.injected && !editor48) refusal = program.typed_128k_refusal;
  if (!refusal.empty()) {
    EXPECT_EQ(result->code, 4) << result->err;
    EXPECT_NE(result->err.find(refusal), std::string::npos) << result->err;
    return;
  }
  ASSERT_EQ(result->code, 0) << result->err;
  for (const std::string& text : program.shown)
    EXPECT_TRUE(shows(result->screen, text)) << text << "\n" << joined(result->screen);
}

INSTANTIATE_TEST_SUITE_P(EveryModel, StartProgramTable, ::testing::ValuesIn(program_rows()), program_row_name);

// A line with a < or > right against a name, which only the 128 editors would change, is
// injected as a tape zmakebas made holds it: the 128 BASIC runs both alike, and both leave
// the same bytes in the program area.
TEST(StartUpProgram, AnInjectedSignBeforeANameIsStoredAsATapeHoldsIt) {
  if (!std::filesystem::exists("/usr/bin/zmakebas")) PLENA_SKIP_ABSENT() << "zmakebas absent";
  const std::string text = "10 LET a=1: LET b=2: LET c=a<b: PRINT \"R\";c\n20 " + program_sum_line + "\n";
  plena::test::TempDir data;
  const auto source = data.write("programa.bas", text);
  const auto tap = data / "cinta.tap";
  ASSERT_EQ(plena::test::run_executable("/usr/bin/zmakebas", {"-a", "10", "-o", tap.string(), source.string()}).code,
            0);
  const auto sum = [](const ::Run& run) {
    const auto row = std::find_if(run.screen.begin(), run.screen.end(),
                                  [](const std::string& text) { return text.starts_with("C="); });
    return row == run.screen.end() ? std::string() : *row;
  };
  plena::test::TempDir injected_root;
  const auto injected = run(injected_root, spectrum_128k,
                            {"-basic_file", source.string(), "-basic_method", "inject", "-ab", "RUN\\n"}, 1300);
  if (!injected) PLENA_SKIP_ABSENT() << "test data absent for " << spectrum_128k.id;
  plena::test::TempDir tape_root;
  const auto taped = run(tape_root, spectrum_128k, {tap.string()}, 2500);
  ASSERT_TRUE(taped);
  for (const ::Run* result : {&*injected, &*taped}) {
    ASSERT_EQ(result->code, 0) << result->err;
    EXPECT_TRUE(shows(result->screen, "R1")) << joined(result->screen);
  }
  EXPECT_NE(sum(*injected), "") << joined(injected->screen);
  EXPECT_EQ(sum(*injected), sum(*taped)) << joined(taped->screen);
}

// What the file itself shows refuses it before the machine starts, by both methods alike:
// a run of a few frames ends with the reason, not with a program cut short.
TEST(StartUpProgram, TheFileIsRefusedBeforeTheStartByBothMethods) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"10 PRINT (1\n",
       "no se cargo: BASIC rechaza una linea: sus parentesis no cierran (linea 10 del BASIC, linea 1 del archivo)"},
      {"10 PRINT 1\n20 PRINT \"a\tb\"\n",
       "no se cargo: tiene un caracter que la maquina no puede tipear (linea 20 del BASIC, linea 2 del archivo)"},
      {"0 PRINT 1\n", "no se cargo: no llega al numero de linea mas bajo (linea 0 del BASIC, linea 1 del archivo)"},
  };
  for (const Machine* machine : {&spectrum_48k, &spectrum_128k}) {
    for (const Case& c : cases) {
      for (const char* method : {"type", "inject"}) {
        SCOPED_TRACE(fmt::format("{} {} {}", machine->id, method, c.text));
        plena::test::TempDir data;
        const auto file = data.write("programa.bas", c.text);
        const auto result = run(data, *machine, {"-basic_file", file.string(), "-basic_method", method}, 5);
        if (!result) PLENA_SKIP_ABSENT() << "test data absent for " << machine->id;
        EXPECT_EQ(result->code, 4) << result->err;
        EXPECT_NE(result->err.find(c.message), std::string::npos) << result->err;
      }
    }
  }
}

// A run whose frames end before its start-up program, or the text after it, is in says so
// instead of ending as if it had gone through.
TEST(StartUpProgram, ARunCutShortFails) {
  plena::test::TempDir root;
  std::string lines;
  for (int i = 1; i <= 12; ++i) lines += std::to_string(10 * i) + " PRINT " + std::to_string(i) + "\n";
  const auto program = root.write("programa.bas", lines);
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{"-basic_file", program.string(), "-ab", "r\\n"},
       "programa BASIC del arranque: la corrida termino antes de que estuviera cargado"},
      {{"-basic_file", program.string(), "-basic_method", "inject", "-ab", std::string(40, '1') + "\\n"},
       "texto del arranque: la corrida termino antes de tipearlo entero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    plena::test::TempDir data;
    const auto result = run(data, spectrum_48k, c.arguments, 250);
    if (!result) PLENA_SKIP_ABSENT() << "test data absent: roms/spectrum.rom";
    EXPECT_EQ(result->code, 4) << result->err;
    EXPECT_NE(result->err.find(c.message), std::string::npos) << result->err;
  }

  // The window given a number of frames ends the same way, after its final capture.
  if (!PLENUMBRA_WINDOW) GTEST_SKIP() << "built without the window";
  plena::test::TempDir data;
  std::filesystem::create_directories(data / "bios");
  const auto rom = plena::test::testdata_file("roms/spectrum.rom");
  if (!rom) PLENA_SKIP_ABSENT() << "test data absent: roms/spectrum.rom";
  std::filesystem::copy_file(*rom, data / "bios" / "spectrum.rom");
  const plena::test::OffscreenWindowEnvironment offscreen;
  const auto outcome = plena::test::run_executable(
      PLENUMBRA_EXE, {"zx-spectrum-48k", "-basic_file", program.string(), "-ab", "r\\n", "-frames", "250",
                      "-capturefinal", (data / "ventana").string(), "-datadir", data.path().string()});
  EXPECT_EQ(outcome.code, 4) << outcome.err;
  EXPECT_NE(outcome.err.find(cases[0].message), std::string::npos) << outcome.err;
  EXPECT_TRUE(std::filesystem::exists(data / "ventana.json"));
}

// The ZX81 and the Ace take a text of many lines: each key waits for the ROM to come back
// to its key-wait loop after a line (the ZX81 lists its program then).
TEST(StartUpTyping, ATextOfManyLinesIsTypedWhole) {
  plena::test::TempDir root;
  std::string text;
  for (int i = 1; i <= 15; ++i) text += std::to_string(10 * i) + "p" + std::to_string(i) + "\\n";
  text += "r\\n";
  const auto result = run(root, zx81, {"-ab", text}, 2600);
  if (!result) PLENA_SKIP_ABSENT() << "test data absent: roms/zx81b.rom";
  ASSERT_EQ(result->code, 0) << result->err;
  for (const char* shown : {"1", "8", "12", "15", "0/150"})
    EXPECT_TRUE(shows(result->screen, shown)) << shown << "\n" << joined(result->screen);

  // The Ace: twelve words defined and two of them run, every line answered OK (the capture
  // was looked at).
  text.clear();
  for (int i = 1; i <= 12; ++i) text += ": W" + std::to_string(i) + " " + std::to_string(i) + " . ;\\n";
  text += "W7 W12\\n";
  const Machine ace{"jupiter-ace", {"rom-a.z1", "rom-b.z2"}, {}, "rom-a.z1", 0};
  plena::test::TempDir ace_root;
  const auto ace_result = run(ace_root, ace, {"-ab", text}, 2500);
  if (!ace_result) PLENA_SKIP_ABSENT() << "test data absent: the jupiter-ace ROMs";
  ASSERT_EQ(ace_result->code, 0) << ace_result->err;
  const auto capture = nlohmann::json::parse(plena::test::read_text(ace_root / "final.json"));
  EXPECT_EQ(capture["video_crc32"], "54e1f98a");
}

}  // namespace
