// The Spectrum models boot their real ROMs through the headless road; the captures' CRCs
// and the reference pictures beside this test were kept after looking at the captures.
// Skipped without the shared test data.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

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

}  // namespace
