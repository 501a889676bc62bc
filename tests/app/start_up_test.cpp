// What a run types, loads and sets at start, through the program's own road on the real
// ROMs: the final capture's screen is read back as text. Skipped without the shared test
// data.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "media/dsk_fixture.hpp"
#include "support/capture_text.hpp"
#include "support/run_executable.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"

namespace {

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

const Machine spectrum_48k{"zx-spectrum-48k", {"spectrum.rom"}, {48, 48, 32, 24, 1}, "spectrum.rom", 0x3D00};
const Machine spectrum_128k{
    "zx-spectrum-128k", {"zx128_0.rom", "zx128_1.rom"}, {48, 48, 32, 24, 1}, "zx128_1.rom", 0x3D00};
const Machine pentagon{
    "pentagon-128k", {"128p-0.rom", "zx128_1.rom", "trd503.rom"}, {48, 48, 32, 24, 1}, "zx128_1.rom", 0x3D00};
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

struct Run {
  int code = -1;
  std::string err;
  std::vector<std::string> screen;
};

std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `plenumbra <machine> <arguments> -headless -frames <frames>` on a data root holding the
// machine's ROMs; none when a ROM is absent from the test data.
std::optional<Run> run(const plena::test::TempDir& root, const Machine& machine, std::vector<std::string> arguments,
                       int frames) {
  std::filesystem::create_directories(root / "bios");
  for (const char* name : machine.roms) {
    const auto file = plena::test::testdata_file(std::string("roms/") + name);
    if (!file) return std::nullopt;
    std::filesystem::copy_file(*file, root / "bios" / name, std::filesystem::copy_options::skip_existing);
  }
  arguments.insert(arguments.begin(), machine.id);
  for (const std::string& argument :
       {std::string("-headless"), std::string("-frames"), std::to_string(frames), std::string("-output"),
        (root / "final").string(), std::string("-datadir"), root.path().string()}) {
    arguments.push_back(argument);
  }
  const auto outcome = plena::test::run_executable(PLENUMBRA_EXE, arguments);
  Run result{outcome.code, outcome.err, {}};
  const std::vector<std::uint8_t> rom = file_bytes(root / "bios" / machine.charset_rom);
  const std::size_t glyphs_in_rom = machine.charset_order.empty() ? 96 : machine.charset_order.size();
  if (rom.size() >= machine.charset_at + glyphs_in_rom * 8 && std::filesystem::exists(root / "final.bmp")) {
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
    result.screen = plena::test::capture_text(root / "final.bmp", machine.screen, glyphs);
  }
  return result;
}

std::string joined(const std::vector<std::string>& rows) {
  std::string all;
  for (const std::string& row : rows) all += row + "\n";
  return all;
}

// A data disk in the CPC's own format (40 tracks of nine 512-byte sectors from 0xC1, the
// directory in the first four) holding two ASCII BASIC programs, DISK.BAS first.
std::vector<std::uint8_t> cpc_data_disk() {
  using plena::media::test::FixtureSector;
  using plena::media::test::FixtureTrack;
  std::vector<FixtureTrack> tracks;
  for (std::uint8_t cylinder = 0; cylinder < 40; ++cylinder) {
    FixtureTrack track{cylinder, 0, false, {}};
    for (std::uint8_t id = 0xC1; id <= 0xC9; ++id) {
      track.sectors.push_back(FixtureSector{cylinder, 0, id, 2, 0, 0, std::vector<std::uint8_t>(512, 0xE5)});
    }
    tracks.push_back(std::move(track));
  }
  const auto put = [&](unsigned logical_sector, std::size_t offset, const std::string& bytes) {
    std::vector<std::uint8_t>& data = tracks[logical_sector / 9].sectors[logical_sector % 9].data;
    std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(offset));
  };
  const std::vector<std::pair<std::string, std::string>> files = {{"DISK    BAS", "10 PRINT \"DISCO\"\r\n\x1a"},
                                                                  {"GAME    BAS", "10 PRINT \"JUEGO\"\r\n\x1a"}};
  for (std::size_t index = 0; index < files.size(); ++index) {
    // One 128-byte record in the 1 KiB block 2 + index, the blocks after the directory's two.
    const unsigned block = 2 + static_cast<unsigned>(index);
    std::string entry(32, '\0');
    entry.replace(1, 11, files[index].first);
    entry[15] = 1;
    entry[16] = static_cast<char>(block);
    put(0, index * 32, entry);
    put(block * 2, 0, files[index].second + std::string(128 - files[index].second.size(), '\x1a'));
  }
  return plena::media::test::make_standard_dsk(1, 40, tracks);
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
  const auto disk = root.write("disco.dsk", cpc_data_disk());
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

// A machine that never comes to its prompt (a cartridge that only loops) fails the run with
// the reason instead of running on without the program.
TEST(StartUpProgram, AMachineThatNeverReachesItsPromptIsReported) {
  plena::test::TempDir root;
  const auto program = root.write("hola.bas", "10 PRINT \"HOLA\"\n");
  std::vector<std::uint8_t> loop(0x4000, 0);
  loop[0] = 0xF3;  // DI
  loop[1] = 0x18;  // JR $
  loop[2] = 0xFE;
  const auto cartridge = root.write("bucle.rom", loop);
  const auto result =
      run(root, spectrum_48k, {cartridge.string(), "-basic_file", program.string(), "-basic_method", "inject"}, 1600);
  if (!result) PLENA_SKIP_ABSENT() << "test data absent: roms/spectrum.rom";
  EXPECT_NE(result->code, 0);
  EXPECT_NE(result->err.find("programa BASIC del arranque: no se cargo: la maquina no llego al prompt del BASIC"),
            std::string::npos)
      << result->err;
}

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

}  // namespace
