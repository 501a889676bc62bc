// The ZX81 and the Jupiter Ace through the headless road on their real ROMs: the boot
// pictures and a program loaded from a .p file made here. The captures' CRCs and the
// reference pictures beside this test were kept after looking at the captures.
// Skipped without the shared test data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "cores/zx81_ace/zx81_ace_core.hpp"
#include "support/picture.hpp"
#include "support/run_executable.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"

namespace {

using plena::cores::zx81_ace::test::add_real_roms;
using plena::cores::zx81_ace::test::RecordingHost;
using plena::cores::zx81_ace::test::Zx81AceCore;

struct Golden {
  const char* machine;
  std::vector<const char*> roms;
  std::uint32_t video_crc32;
};

bool copy_roms(const plena::test::TempDir& root, const std::vector<const char*>& names) {
  return plena::test::copy_testdata_roms(root / "bios", names);
}

TEST(Zx81AceBootProgram, HeadlessBootsMatchTheirGoldenPictures) {
  const std::vector<Golden> goldens = {
      {"zx81", {"zx81b.rom"}, 0xa506b5e4},
      {"jupiter-ace", {"rom-a.z1", "rom-b.z2"}, 0x6bca5e08},
  };
  for (const Golden& golden : goldens) {
    SCOPED_TRACE(golden.machine);
    plena::test::TempDir root;
    if (!copy_roms(root, golden.roms)) PLENA_SKIP_ABSENT() << "test data absent: the " << golden.machine << " ROM";
    const auto outcome =
        plena::test::run_executable(PLENUMBRA_EXE, {golden.machine, "-headless", "-frames", "200", "-output",
                                                    (root / "boot").string(), "-datadir", root.path().string()});
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    const auto capture = nlohmann::json::parse(plena::test::read_text(root / "boot.json"));
    EXPECT_EQ(capture["video_crc32"], fmt::format("{:08x}", golden.video_crc32));
    EXPECT_EQ(capture["width"], 352);
    EXPECT_EQ(capture["height"], 288);
    EXPECT_TRUE(plena::test::capture_matches_reference(std::string("app/boot-") + golden.machine, root / "boot.bmp",
                                                       golden.video_crc32));
  }
}

// A program typed into one ZX81 and kept as a .p file (the system variables up to E_LINE)
// loads into the next through the launcher, which lists it.
TEST(Zx81AceBootProgram, APFileLoads) {
  std::vector<std::uint8_t> program;
  {
    RecordingHost host;
    if (!add_real_roms(host, "zx81")) PLENA_SKIP_ABSENT() << "test data absent: the zx81 ROM";
    Zx81AceCore core("zx81", host);
    // The ROM clears and checks its RAM for about 150 frames before it takes keys, and
    // needs some 30 more to enter a line.
    core.run_frames(200);
    ASSERT_EQ(core.type("10p\"PLENUMBRA\"\n"), PLENA_STATUS_OK);
    core.run_until_typed();
    core.run_frames(100);
    program = plena::cores::zx81_ace::test::zx81_program_file(core);
  }
  plena::test::TempDir root;
  ASSERT_TRUE(copy_roms(root, {"zx81b.rom"}));
  {
    std::ofstream out(root / "prueba.p", std::ios::binary);
    out.write(reinterpret_cast<const char*>(program.data()), static_cast<std::streamsize>(program.size()));
  }
  const auto outcome = plena::test::run_executable(
      PLENUMBRA_EXE, {"zx81", (root / "prueba.p").string(), "-headless", "-frames", "300", "-output",
                      (root / "carga").string(), "-datadir", root.path().string()});
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  const auto capture = nlohmann::json::parse(plena::test::read_text(root / "carga.json"));
  EXPECT_EQ(capture["video_crc32"], "4cbf5147");
  EXPECT_TRUE(plena::test::capture_matches_reference("app/zx81-p-file-program", root / "carga.bmp", 0x4cbf5147));
}

// SAVE "X" typed on a ZX81 with no tape in records onto a new tape, which the session keeps
// in the saves folder as a .p81 file; that file loads into the next ZX81, which lists the
// program. The keys are held and let go as a person types them.
TEST(Zx81AceBootProgram, SaveRecordsOntoANewTapeThatLoadsAgain) {
  plena::test::TempDir root;
  if (!copy_roms(root, {"zx81b.rom"})) PLENA_SKIP_ABSENT() << "test data absent: the zx81 ROM";
  // 10 PRINT 1, then SAVE "X"; a pause after the line lets the ZX81 list it.
  const std::vector<std::vector<const char*>> keys = {{"1"}, {"0"}, {"p"},          {"1"}, {"enter"},      {},
                                                      {},    {"s"}, {"shift", "p"}, {"x"}, {"shift", "p"}, {"enter"}};
  nlohmann::json inputs = nlohmann::json::array();
  int frame = 200;
  for (const auto& pressed : keys) {
    if (!pressed.empty()) {
      inputs.push_back({{"frame", frame}, {"port", 0}, {"keys", pressed}});
      inputs.push_back({{"frame", frame + 10}, {"port", 0}, {"keys", nlohmann::json::array()}});
    }
    frame += 30;
  }
  const auto typed = root.write("guion.json", nlohmann::json{{"schema_version", 1}, {"inputs", inputs}}.dump());
  const auto saved = plena::test::run_executable(
      PLENUMBRA_EXE, {"zx81", "-headless", "-frames", "700", "-input_file", typed.string(), "-output",
                      (root / "graba").string(), "-datadir", root.path().string()});
  ASSERT_EQ(saved.code, 0) << saved.err;
  std::vector<std::filesystem::path> tapes;
  for (const auto& entry : std::filesystem::directory_iterator(root / "saves" / "zx81")) {
    if (entry.path().extension() == ".p81") tapes.push_back(entry.path());
  }
  ASSERT_EQ(tapes.size(), 1u) << saved.err;
  const std::string tape = plena::test::read_text(tapes[0]);
  ASSERT_FALSE(tape.empty());
  EXPECT_EQ(static_cast<std::uint8_t>(tape[0]), 0xBD);  // the name: X, the last code

  const auto enter = root.write(
      "enter.json",
      std::string(
          R"({"schema_version":1,"inputs":[{"frame":300,"port":0,"keys":["enter"]},{"frame":310,"port":0,"keys":[]}]})"));
  const auto loaded = plena::test::run_executable(
      PLENUMBRA_EXE, {"zx81", tapes[0].string(), "-headless", "-frames", "400", "-input_file", enter.string(),
                      "-output", (root / "carga").string(), "-datadir", root.path().string()});
  ASSERT_EQ(loaded.code, 0) << loaded.err;
  const auto capture = nlohmann::json::parse(plena::test::read_text(root / "carga.json"));
  EXPECT_EQ(capture["video_crc32"], "e39b3466");
  EXPECT_TRUE(plena::test::capture_matches_reference("app/zx81-saved-program", root / "carga.bmp", 0xe39b3466));
}

}  // namespace

namespace {

// A snapshot of an Ace with the 48 KB pack (RAMTOP 0x0000 stands for 0x10000) is refused on
// the machine as it starts, with the 32 KB pack; the refusal says where the pack is chosen,
// and choosing it there, in the machine's configuration file, runs the snapshot.
TEST(Zx81AceBootProgram, AnAceSnapshotNeedingALargerPackSaysWhereToChooseIt) {
  plena::test::TempDir root;
  if (!copy_roms(root, {"rom-a.z1", "rom-b.z2"})) PLENA_SKIP_ABSENT() << "test data absent: the Ace ROMs";
  std::vector<unsigned char> snapshot(0x6000 + 2, 0);
  snapshot[0x6000] = 0xED;  // the end marker after the image
  const auto file = root.write("grande.ace", snapshot);
  const std::vector<std::string> args = {"jupiter-ace", file.string(),           "-headless", "-frames",           "5",
                                         "-output",     (root / "cap").string(), "-datadir",  root.path().string()};
  const auto refused = plena::test::run_executable(PLENUMBRA_EXE, args);
  EXPECT_EQ(refused.code, 3) << refused.err;
  EXPECT_NE(refused.err.find("grande.ace: el snapshot necesita una ampliacion de RAM de 48 KB (la maquina tiene 32 "
                             "KB): se elige en Máquina > Hardware... > Memoria RAM (51 KB), o con \"ram\": \"51k\" "
                             "en las opciones de config/jupiter-ace/system.json"),
            std::string::npos)
      << refused.err;
  root.write("config/jupiter-ace/system.json", R"({"schema_version": 1, "options": {"ram": "51k"}})");
  const auto ran = plena::test::run_executable(PLENUMBRA_EXE, args);
  EXPECT_EQ(ran.code, 0) << ran.err;
}

}  // namespace
