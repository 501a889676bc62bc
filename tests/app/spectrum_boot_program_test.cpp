// The Spectrum models boot their real ROMs through the headless road; the captures' CRCs
// and the reference pictures beside this test were kept after looking at the captures.
// Skipped without the shared test data.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "cores/spectrum/screen_text.hpp"
#include "media/dsk_fixture.hpp"
#include "support/picture.hpp"
#include "support/run_executable.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"

namespace {

struct Golden {
  const char* machine;
  std::vector<const char*> roms;
  std::uint32_t video_crc32;
  int frames = 200;
  int height = 296;
};

TEST(SpectrumBootProgram, HeadlessBootsMatchTheirGoldenPictures) {
  const std::vector<Golden> goldens = {
      {"zx-spectrum-48k", {"spectrum.rom"}, 0xaef7f471},
      {"zx-spectrum-128k", {"zx128_0.rom", "zx128_1.rom"}, 0x97eabd8a},
      {"zx-spectrum-plus2", {"zxp2_0.rom", "zxp2_1.rom"}, 0xb01aee33},
      {"zx-spectrum-plus2a", {"40092.ic7", "40093.ic8"}, 0x521241b6},
      {"zx-spectrum-plus3", {"40092.ic7", "40093.ic8"}, 0xac70f292},
      // The Pentagon's second ROM is the 128K's own.
      {"pentagon-128k", {"128p-0.rom", "zx128_1.rom", "trd503.rom"}, 0xa1869256, 300, 288},
      {"scorpion-zs256", {"scorp294.rom"}, 0xd5a612d9, 300},
  };
  for (const Golden& golden : goldens) {
    SCOPED_TRACE(golden.machine);
    plena::test::TempDir root;
    std::filesystem::create_directories(root / "bios");
    for (const char* name : golden.roms) {
      const auto file = plena::test::testdata_file(std::string("roms/") + name);
      if (!file) PLENA_SKIP_ABSENT() << "test data absent: roms/" << name;
      std::filesystem::copy_file(*file, root / "bios" / name);
    }
    const auto outcome = plena::test::run_executable(
        PLENUMBRA_EXE, {golden.machine, "-headless", "-frames", std::to_string(golden.frames), "-output",
                        (root / "boot").string(), "-datadir", root.path().string()});
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    const auto capture = nlohmann::json::parse(plena::test::read_text(root / "boot.json"));
    EXPECT_EQ(capture["video_crc32"], fmt::format("{:08x}", golden.video_crc32));
    EXPECT_EQ(capture["width"], 352);
    EXPECT_EQ(capture["height"], golden.height);
    EXPECT_TRUE(plena::test::capture_matches_reference(std::string("app/boot-") + golden.machine, root / "boot.bmp",
                                                       golden.video_crc32));
  }
}

// A program zmakebas saved, given to the 48K as content: the boot keys load it and it runs.
TEST(SpectrumBootProgram, TheFortyEightKLoadsATapeGivenAsContent) {
  const auto rom = plena::test::testdata_file("roms/spectrum.rom");
  if (!rom) PLENA_SKIP_ABSENT() << "test data absent: roms/spectrum.rom";
  if (!std::filesystem::exists("/usr/bin/zmakebas")) PLENA_SKIP_ABSENT() << "zmakebas absent";
  plena::test::TempDir root;
  std::filesystem::create_directories(root / "bios");
  std::filesystem::copy_file(*rom, root / "bios" / "spectrum.rom");
  const auto source = root.write("prueba.bas", "10 PRINT \"PLENUMBRA\"\n");
  const auto tap = root / "prueba.tap";
  ASSERT_EQ(plena::test::run_executable("/usr/bin/zmakebas", {"-a", "10", "-o", tap.string(), source.string()}).code,
            0);
  const auto outcome = plena::test::run_executable(
      PLENUMBRA_EXE, {"zx-spectrum-48k", tap.string(), "-headless", "-frames", "300", "-output",
                      (root / "carga").string(), "-datadir", root.path().string()});
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  const auto capture = nlohmann::json::parse(plena::test::read_text(root / "carga.json"));
  EXPECT_EQ(capture["video_crc32"], "08a75ead");
  EXPECT_TRUE(
      plena::test::capture_matches_reference("app/zx-spectrum-48k-tape-program", root / "carga.bmp", 0x08a75ead));
}

// A tape of two BASIC programs made by zmakebas, the first saved before the second.
class TwoProgramTape : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists("/usr/bin/zmakebas")) PLENA_SKIP_ABSENT() << "zmakebas absent";
    std::filesystem::create_directories(root / "bios");
    for (const char* name : {"spectrum.rom", "zx128_0.rom", "zx128_1.rom", "40092.ic7", "40093.ic8"}) {
      const auto rom = plena::test::testdata_file(std::string("roms/") + name);
      if (!rom) PLENA_SKIP_ABSENT() << "test data absent: roms/" << name;
      std::filesystem::copy_file(*rom, root / "bios" / name);
    }
    std::string both;
    for (const char* name : {"uno", "dos"}) {
      const auto source = root.write(std::string(name) + ".bas", fmt::format("10 PRINT \"{}\"\n", name));
      const auto tap = root / (std::string(name) + ".tap");
      ASSERT_EQ(plena::test::run_executable("/usr/bin/zmakebas",
                                            {"-a", "10", "-n", name, "-o", tap.string(), source.string()})
                    .code,
                0);
      both += plena::test::read_text(tap);
    }
    root.write("uno-dos.tap", both);
  }

  // The capture of a headless run of `tape`; "slow" runs it with fast loading off.
  nlohmann::json run(const std::string& machine, const std::string& tape, bool slow, const std::string& frames,
                     std::optional<std::string> keys_script = std::nullopt) {
    const auto script =
        root.write("guion.json",
                   keys_script.value_or(fmt::format(
                       R"({{"schema_version":1,"options":{{"fast_load":{}}},"inputs":[]}})", slow ? "false" : "true")));
    std::vector<std::string> arguments{machine,
                                       (root / tape).string(),
                                       "-headless",
                                       "-frames",
                                       frames,
                                       "-output",
                                       (root / "corrida").string(),
                                       "-datadir",
                                       root.path().string(),
                                       "-input_file",
                                       script.string()};
    if (!keys_script) {
      arguments.push_back("-stop_after_load");
      arguments.push_back("0");
    }
    const auto outcome = plena::test::run_executable(PLENUMBRA_EXE, arguments);
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    return nlohmann::json::parse(plena::test::read_text(root / "corrida.json"));
  }

  // The text lines of the 48K's screen in the last capture.
  std::vector<std::string> screen_lines() {
    const auto picture = plena::test::read_bmp_picture(root / "corrida.bmp");
    const auto rom = plena::test::testdata_file("roms/spectrum.rom");
    if (!picture || !rom) return {};
    const std::string rom_bytes = plena::test::read_text(*rom);
    constexpr std::uint32_t left = 48;
    constexpr std::uint32_t top = 48;
    std::vector<std::uint8_t> memory(6912, 0);
    for (std::uint32_t line = 0; line < 192; ++line) {
      for (std::uint32_t x = 0; x < 256; ++x) {
        const std::uint32_t pixel = picture->pixels[std::size_t{top + line} * picture->width + left + x];
        if ((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF) < 3 * 0x80) {
          memory[(line & 0xC0) * 32 + (line & 7) * 256 + (line & 0x38) * 4 + x / 8] |= 0x80 >> (x % 8);
        }
      }
    }
    const std::vector<std::uint8_t> rom_data(rom_bytes.begin(), rom_bytes.end());
    return plena::cores::spectrum::test::screen_text(memory, rom_data);
  }

  plena::test::TempDir root;
};

// Once a program has loaded, the tape stops, fast loading on or off, and the run that stops
// after the load ends there: the second program's blocks no longer play on (with fast
// loading off they did, for nine seconds), nor does a stopped tape keep the run going to
// its last frame (with fast loading on, the run never ended). Nor does it stop between a
// header and its data: the run of the lone program ends with the program run, and the run
// of two ends at most the last block's one-second pause before it (the 128K's ended with
// only the header read).
TEST_F(TwoProgramTape, TheTapeStopsWhenTheFirstProgramHasLoaded) {
  for (const char* machine : {"zx-spectrum-48k", "zx-spectrum-128k"}) {
    for (const bool slow : {true, false}) {
      SCOPED_TRACE(fmt::format("{} fast loading {}", machine, slow ? "off" : "on"));
      const auto alone = run(machine, "uno.tap", slow, "3000");
      const auto lines = screen_lines();
      EXPECT_NE(std::find(lines.begin(), lines.end(), "uno"), lines.end()) << ::testing::PrintToString(lines);
      const auto both = run(machine, "uno-dos.tap", slow, "3000");
      EXPECT_EQ(alone["stop"], "load_end");
      EXPECT_EQ(both["stop"], "load_end");
      EXPECT_LE(both["frames"].get<int>(), alone["frames"].get<int>());
      EXPECT_GE(both["frames"].get<int>() + 60, alone["frames"].get<int>());
    }
  }
}

// The second program waits where the tape stopped: a LOAD "" typed long after the first
// has run (later than the whole tape would have taken to play) finds it.
TEST_F(TwoProgramTape, ALaterLoadFindsTheSecondProgram) {
  const char* typed = R"({"schema_version":1,"options":{"fast_load":false},"inputs":[
    {"frame":1100,"port":0,"keys":["j"]},{"frame":1104,"port":0,"keys":[]},
    {"frame":1108,"port":0,"keys":["symbol_shift","p"]},{"frame":1112,"port":0,"keys":[]},
    {"frame":1116,"port":0,"keys":["symbol_shift","p"]},{"frame":1120,"port":0,"keys":[]},
    {"frame":1124,"port":0,"keys":["enter"]},{"frame":1128,"port":0,"keys":[]}]})";
  run("zx-spectrum-48k", "uno-dos.tap", true, "2000", std::string(typed));
  const auto lines = screen_lines();
  bool second = false;
  for (const std::string& line : lines) second = second || line == "Program: dos";
  EXPECT_TRUE(second) << ::testing::PrintToString(lines);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "dos"), lines.end()) << ::testing::PrintToString(lines);
}

}  // namespace

namespace {

// Text typed with -ab goes key by key as the ROM asks for keys: typed while a tape loads with
// fast loading off (the ROM waits for no key between a header and its data), after the
// program has run, on long lines and in Extended mode, it arrives whole.
struct TypedCase {
  const char* name;
  const char* machine;
  bool tape;
  std::string text;
  std::vector<std::string> shown;  // lines the screen must show
  // A program put in first, which takes the 128K models past their menu to the editor.
  std::string program = {};
};

TEST_F(TwoProgramTape, TypedTextArrivesWholeWhateverTheMachineIsBusyWith) {
  std::string long_line = "10lt=0";
  for (int i = 1; i <= 10; ++i) long_line += fmt::format(": lt=t+{}", i);
  std::string spelled_line = "10 LET t=0";
  for (int i = 1; i <= 10; ++i) spelled_line += fmt::format(": LET t=t+{}", i);
  const std::string extended = "\"\\|~{}[]\u00A9\"";
  const std::string edits = std::string("\b4\x1d") + "3\x1c" + "5";
  const std::vector<TypedCase> cases = {
      {"48K, both programs loaded slowly",
       "zx-spectrum-48k",
       true,
       "j\"\"\nj\"\"\nk\n",
       {"Program: uno", "Program: dos", "  10 PRINT \"dos\""}},
      {"128K, both programs loaded slowly", "zx-spectrum-128k", true, "\nload \"\"\n", {"Program: dos", "dos"}},
      {"48K, a line of eleven statements", "zx-spectrum-48k", false, long_line + "\n20pt\nr\n", {"55"}},
      {"48K, Extended-mode characters", "zx-spectrum-48k", false, "p\"\\|~{}[]\u00A9\"\n", {"\\|~{}[]\u00A9"}},
      {"48K, a key typed twice", "zx-spectrum-48k", false, "p1000222\n", {"1000222"}},
      // 12, DELETE, 4, cursor left, 3, cursor right, 5.
      {"48K, editing keys", "zx-spectrum-48k", false, "p12" + edits + "\n", {"1345"}},
      {"128K, editing keys", "zx-spectrum-128k", false, "PRINT 12" + edits + "\n", {"1345"}, "1 REM\n"},
      {"128K, Extended-mode characters",
       "zx-spectrum-128k",
       false,
       "PRINT " + extended + "\n",
       {"\\|~{}[]\u00A9"},
       "1 REM\n"},
      {"+2A, Extended-mode characters",
       "zx-spectrum-plus2a",
       false,
       "PRINT " + extended + "\n",
       {"\\|~{}[]\u00A9"},
       "1 REM\n"},
      {"+2A, a line of eleven statements",
       "zx-spectrum-plus2a",
       false,
       spelled_line + "\n20 PRINT t\nRUN\n",
       {"55"},
       "1 REM\n"},
      {"+2A, lines far apart",
       "zx-spectrum-plus2a",
       false,
       "1 PRINT \"ONE\": GO TO 9999\n9000 PRINT \"A\"\n9010 PRINT \"B\"\n9020 PRINT \"C\"\n",
       {"   1 PRINT \"ONE\": GO TO 9999", "9000 PRINT \"A\"", "9010 PRINT \"B\"", "9020 PRINT \"C\""},
       "1 REM\n"},
  };
  const std::string script = R"({"schema_version":1,"options":{"fast_load":false},"inputs":[]})";
  for (const TypedCase& row : cases) {
    SCOPED_TRACE(row.name);
    const auto guion = root.write("guion.json", script);
    std::vector<std::string> arguments{row.machine,   "-headless",
                                       "-frames",     "6000",
                                       "-ab",         row.text,
                                       "-output",     (root / "corrida").string(),
                                       "-datadir",    root.path().string(),
                                       "-input_file", guion.string()};
    if (row.tape) arguments.insert(arguments.begin() + 1, (root / "uno-dos.tap").string());
    if (!row.program.empty()) {
      const auto program = root.write("p.bas", row.program);
      arguments.insert(arguments.end(), {"-basic_file", program.string(), "-basic_method", "inject"});
    }
    const auto outcome = plena::test::run_executable(PLENUMBRA_EXE, arguments);
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(outcome.err.find("se saltearon"), std::string::npos) << outcome.err;
    const auto lines = screen_lines();
    for (const std::string& wanted : row.shown) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), wanted), lines.end())
          << wanted << " in " << ::testing::PrintToString(lines);
    }
  }
}

// On the +3 a text typed after a program is in waits for the disk: SAVE writes the program,
// and the CAT typed behind it runs once the drive is done (it used to arrive cut short).
TEST_F(TwoProgramTape, OnThePlus3TypingWaitsForTheDisk) {
  std::vector<plena::media::test::FixtureTrack> tracks;
  for (std::uint8_t cylinder = 0; cylinder < 40; ++cylinder) {
    tracks.push_back(plena::media::test::plain_track(cylinder, 0, 9));
    for (auto& sector : tracks.back().sectors) std::fill(sector.data.begin(), sector.data.end(), 0xE5);
  }
  const auto image = plena::media::test::make_standard_dsk(1, 40, tracks);
  const auto disk = root.write("disco.dsk", std::string(image.begin(), image.end()));
  const auto program = root.write("p.bas", "10 PRINT \"hola\"\n");
  const auto outcome = plena::test::run_executable(
      PLENUMBRA_EXE, {"zx-spectrum-plus3", disk.string(), "-headless", "-frames", "4000", "-basic_file",
                      program.string(), "-basic_method", "inject", "-ab", "SAVE \"FOUR\"\nCAT\n", "-output",
                      (root / "corrida").string(), "-datadir", root.path().string()});
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  const auto lines = screen_lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "CAT"), lines.end()) << ::testing::PrintToString(lines);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "FOUR    .      1K"), lines.end()) << ::testing::PrintToString(lines);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "172K free"), lines.end()) << ::testing::PrintToString(lines);
}

// A text whose keys the machine has not asked for by the end of the run (the ROM still
// loading the first program, fast loading off) ends the run with exit 4.
TEST_F(TwoProgramTape, ARunEndingBeforeTheTextIsInFails) {
  const auto guion = root.write("guion.json", R"({"schema_version":1,"options":{"fast_load":false},"inputs":[]})");
  const auto outcome = plena::test::run_executable(
      PLENUMBRA_EXE, {"zx-spectrum-48k", (root / "uno-dos.tap").string(), "-headless", "-frames", "400", "-ab",
                      "j\"\"\nj\"\"\n", "-datadir", root.path().string(), "-input_file", guion.string()});
  EXPECT_EQ(outcome.code, 4) << outcome.err;
  EXPECT_NE(outcome.err.find("texto del arranque: la corrida termino antes de tipearlo entero"), std::string::npos)
      << outcome.err;
}

}  // namespace
