/*
 * Boots real firmware ROMs and checks the banner they print. Both tests cut a 32 KB image into its
 * two 16 KB halves, load them, run a fixed number of frames, then read the screen back as text
 * using the character set in the lower half of that same image.
 */
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "cores/cpc/machine_fixture.hpp"
#include "cores/cpc/screen_text.hpp"
#include "support/testdata.hpp"
#include "util/file_io.hpp"

namespace plena::cores::cpc {
namespace {

using test::config_of;
using test::Model;

std::vector<std::uint8_t> read_rom(const std::filesystem::path& path) {
  // A file that cannot be read becomes an empty vector, not an error.
  auto bytes = read_file(path, 0x10000);
  return bytes ? std::move(*bytes) : std::vector<std::uint8_t>{};
}

void run_frames(CpcMachine& machine, unsigned frames) {
  for (unsigned i = 0; i < frames; ++i) {
    // The flag is still set from the previous frame; unless it is cleared here, the inner loop
    // would end without running anything.
    machine.frame_done = false;
    while (!machine.frame_done) machine.run();
  }
}

TEST(CpcRomBoot, The464ShowsItsBanner) {
  PLENA_REQUIRE_TESTDATA(path, "roms/cpc464.rom");
  const auto rom = read_rom(path);
  ASSERT_EQ(rom.size(), 0x8000u);
  CpcMachine machine(config_of(Model::cpc464));
  const std::span<const std::uint8_t> image(rom);
  ASSERT_TRUE(machine.load_rom(image.first(0x4000), image.subspan(0x4000), {}));
  // 150 frames of 79,872 T-states are about three seconds at 4 MHz, time for the firmware to reach
  // its prompt.
  run_frames(machine, 150);
  const auto lines = test::screen_text(machine, image);
  EXPECT_TRUE(test::shows(lines, "Amstrad 64K Microcomputer")) << lines[0];
  EXPECT_TRUE(test::shows(lines, "BASIC 1.0")) << lines[2];
  EXPECT_TRUE(test::shows(lines, "Ready")) << lines[4];
}

TEST(CpcRomBoot, The6128ShowsItsBanner) {
  PLENA_REQUIRE_TESTDATA(path, "roms/cpc6128.rom");
  PLENA_REQUIRE_TESTDATA(amsdos_path, "roms/cpcados.rom");
  const auto rom = read_rom(path);
  const auto amsdos = read_rom(amsdos_path);
  CpcMachine machine(config_of(Model::cpc6128));
  const std::span<const std::uint8_t> image(rom);
  ASSERT_TRUE(machine.load_rom(image.first(0x4000), image.subspan(0x4000), amsdos));
  run_frames(machine, 150);
  const auto lines = test::screen_text(machine, image);
  EXPECT_TRUE(test::shows(lines, "Amstrad 128K Microcomputer")) << lines[0];
  EXPECT_TRUE(test::shows(lines, "BASIC 1.1")) << lines[2];
  EXPECT_TRUE(test::shows(lines, "Ready")) << lines[4];
}

}  // namespace
}  // namespace plena::cores::cpc
