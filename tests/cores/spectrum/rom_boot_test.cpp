// The models boot their real ROMs; skipped without the shared test data.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cores/spectrum/screen_text.hpp"
#include "cores/spectrum/spectrum_host.hpp"
#include "support/testdata.hpp"

namespace plena::cores::spectrum {
namespace {

// Boots six models from their real ROM images and looks for a known line of text on the screen.
// Each table row gives the model, its images, the image that holds the character set, and the
// expected text. For each row the test fills a fresh host, creates the core, runs it and turns
// video memory into text lines.
struct Boot {
  const char* id;
  std::vector<const char*> roms;
  const char* charset_rom;  // the ROM whose character set the screen uses
  const char* line;
};

TEST(SpectrumRomBoot, ModelsReachTheirFirstScreen) {
  const std::vector<Boot> boots = {
      {"zx-spectrum-48k", {"spectrum.rom"}, "spectrum.rom", "\u00A9 1982 Sinclair Research Ltd"},
      {"zx-spectrum-16k", {"spectrum.rom"}, "spectrum.rom", "\u00A9 1982 Sinclair Research Ltd"},
      {"zx-spectrum-128k", {"zx128_0.rom", "zx128_1.rom"}, "zx128_1.rom", "48 BASIC"},
      {"zx-spectrum-plus2", {"zxp2_0.rom", "zxp2_1.rom"}, "zxp2_1.rom", "48 BASIC"},
      {"zx-spectrum-plus2a", {"40092.ic7", "40093.ic8"}, "40093.ic8", "48 BASIC"},
      {"zx-spectrum-plus3", {"40092.ic7", "40093.ic8"}, "40093.ic8", "48 BASIC"},
  };
  for (const Boot& boot : boots) {
    SCOPED_TRACE(boot.id);
    test::SpectrumHost host;
    bool present = true;
    for (const char* name : boot.roms) {
      const auto file = plena::test::testdata_file(std::string("roms/") + name);
      // The order matters: the file is tested before it is dereferenced, and after one absent ROM
      // no more are added.
      present = present && file && host.add_rom_file(*file);
    }
    if (!present) {
      PLENA_SKIP_ABSENT() << "test data absent: ROMs of " << boot.id;
    }
    test::SpectrumCore core(boot.id, host);
    ASSERT_EQ(core.status(), PLENA_STATUS_OK) << plena_core_entry_spectrum()->last_error(nullptr);
    core.run_frames(200);
    plena_memory_view screen{};
    ASSERT_EQ(core.api().memory(core.get(), PLENA_MEMORY_VIDEO, &screen), PLENA_STATUS_OK);
    // The +2A and +3 keep their character set in the last 16 KB of the second image.
    const std::vector<std::uint8_t>& image = host.roms.at(boot.charset_rom);
    // The offset is 0 for a 16 KB image and 0x4000 for a 32 KB one. An image under 16 KB would
    // make the subtraction wrap.
    const std::span<const std::uint8_t> rom(image.data() + (image.size() - 0x4000), 0x4000);
    const auto lines = test::screen_text(std::span<const std::uint8_t>(screen.data, screen.size), rom);
    const bool found = std::any_of(lines.begin(), lines.end(),
                                   [&](const std::string& line) { return line.find(boot.line) != std::string::npos; });
    // The lambda is called in place, and only a failed check evaluates it, to print the whole
    // screen.
    EXPECT_TRUE(found) << [&] {
      std::string all;
      for (const auto& line : lines) all += line + "\n";
      return all;
    }();
    // The 48K must show its message alone on the bottom row; trailing spaces are already stripped
    // from the lines.
    if (std::string_view(boot.id) == "zx-spectrum-48k") {
      EXPECT_EQ(lines.back(), boot.line);
    }
  }
}

}  // namespace
}  // namespace plena::cores::spectrum
