// The MSX models through the program's headless road. Without its BIOS a model ends with
// the missing-BIOS code; with the real BIOS images in the folder named by
// PLENUMBRA_MSX_BIOS (none are shipped with the tests) the CF-3000 and the VG 8020 boot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "support/run_executable.hpp"
#include "support/temp_dir.hpp"

namespace {

TEST(MsxBootProgram, AModelWithoutItsBiosEndsWithTheMissingBiosCode) {
  plena::test::TempDir root;
  std::filesystem::create_directories(root / "bios");
  const auto outcome =
      plena::test::run_executable(PLENUMBRA_EXE, {"msx-cf3000", "-headless", "-frames", "10", "-output",
                                                  (root / "arranque").string(), "-datadir", root.path().string()});
  EXPECT_EQ(outcome.code, 5) << outcome.err;
  EXPECT_NE(outcome.err.find("3000bios.rom"), std::string::npos) << outcome.err;
  EXPECT_FALSE(std::filesystem::exists(root / "arranque.bmp"));
}

TEST(MsxBootProgram, TheRealBiosBootsToBasic) {
  const char* folder = std::getenv("PLENUMBRA_MSX_BIOS");
  if (folder == nullptr) GTEST_SKIP() << "PLENUMBRA_MSX_BIOS names no folder of MSX BIOS images";
  for (const char* machine : {"msx-cf3000", "msx-vg8020"}) {
    SCOPED_TRACE(machine);
    plena::test::TempDir root;
    std::filesystem::create_directories(root / "bios");
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.is_regular_file()) std::filesystem::copy_file(entry.path(), root / "bios" / entry.path().filename());
    }
    const auto outcome =
        plena::test::run_executable(PLENUMBRA_EXE, {machine, "-headless", "-frames", "300", "-output",
                                                    (root / "arranque").string(), "-datadir", root.path().string()});
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    const auto capture = nlohmann::json::parse(plena::test::read_text(root / "arranque.json"));
    EXPECT_EQ(capture["width"], 288);
    EXPECT_EQ(capture["height"], 240);
    EXPECT_TRUE(std::filesystem::exists(root / "arranque.bmp"));
  }
}

}  // namespace
