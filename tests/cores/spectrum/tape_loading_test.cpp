// Tapes made by zmakebas and tapeconv, given as content to machines running their real
// ROMs: the boot keys type the load command and the program runs.
#include <gtest/gtest.h>

#include "cores/spectrum/real_media.hpp"
#include "support/testdata.hpp"

namespace plena::cores::spectrum {
namespace {

using test::SpectrumCore;
using test::SpectrumHost;

// One combination of machine, ROM set, tape and loading mode. The ROM that holds the character set
// must be the last in `roms`, since the test reads the screen with `roms.back()`.
struct TapeCase {
  const char* machine;
  std::vector<std::string> roms;
  const char* tape;
  bool fast_load;
};

class TapeLoading : public ::testing::TestWithParam<TapeCase> {};

// Runs the machine in batches of ten frames and compares the screen text with the ROM's character
// set until the program's word appears or 3000 frames have passed. The checks after the loop then
// tell a fast load from one at tape speed.
TEST_P(TapeLoading, TheProgramRuns) {
  const TapeCase& c = GetParam();
  SpectrumHost host;
  if (!test::add_test_roms(host, c.roms)) PLENA_SKIP_ABSENT() << "test data absent: ROMs of " << c.machine;
  plena::test::TempDir dir;
  const bool tzx = std::string_view(c.tape) == "prueba.tzx";
  const auto tape = tzx ? test::prueba_tzx(dir) : test::prueba_tap(dir);
  if (!tape) PLENA_SKIP_ABSENT() << "zmakebas or tapeconv absent";
  if (tzx) {
    // tzxlist confirms what tapeconv made: a header and its data as standard blocks.
    const auto tzxlist = plena::test::find_tool("tzxlist");
    if (tzxlist) {
      const auto listed = plena::test::run_executable(*tzxlist, {(dir / "prueba.tzx").string()});
      EXPECT_NE(listed.out.find("Block type 0x10 (Standard Speed Data)"), std::string::npos) << listed.out;
    }
  }

  SpectrumCore core(c.machine, host);
  ASSERT_EQ(core.status(), PLENA_STATUS_OK);
  std::uint8_t done = 0;
  // The option is set before the tape goes in, so that the whole load runs under it.
  ASSERT_EQ(core.api().set_option(core.get(), "fast_load", c.fast_load ? "true" : "false", &done), PLENA_STATUS_OK);
  ASSERT_EQ(core.load(c.tape, *tape), PLENA_STATUS_OK) << core.error();

  const std::vector<std::uint8_t>& charset = host.roms.at(c.roms.back());
  bool played = false;
  // Holds the loop counter from before the batch that showed the text, so 590 means 600 frames had
  // run. It is optional because 0 is a valid result.
  std::optional<int> shown;
  for (int frame = 0; frame < 3000 && !shown; frame += 10) {
    core.run_frames(10);
    plena_media_position position{};
    ASSERT_EQ(core.api().media_position(core.get(), 0, &position), PLENA_STATUS_OK);
    // Kept once true: the deck has to be idle at the end, so only these samples, one every ten
    // frames, can prove that it ran.
    played = played || position.active != 0;
    if (test::screen_shows(test::core_screen(core, charset), "PLENUMBRA")) shown = frame;
  }
  ASSERT_TRUE(shown) << test::joined(test::core_screen(core, charset));
  core.run_frames(100);
  plena_media_position position{};
  ASSERT_EQ(core.api().media_position(core.get(), 0, &position), PLENA_STATUS_OK);
  EXPECT_EQ(position.active, 0) << "the deck stops when the loader is done";
  const bool fast_reported = std::find(host.fast_load.begin(), host.fast_load.end(), 1) != host.fast_load.end();
  if (c.fast_load) {
    EXPECT_TRUE(fast_reported);
    // The two bounds overlap: a counter from 410 to 590 passes both. The time alone therefore does
    // not separate the modes, and each branch also checks its own sign, the host's report or the
    // running deck.
    EXPECT_LT(*shown, 600);
  } else {
    EXPECT_TRUE(played) << "auto play starts the deck for the ROM's loader";
    EXPECT_GT(*shown, 400) << "the ROM loads at the tape's own speed";
  }
}

const std::vector<std::string> rom48{"spectrum.rom"};
const std::vector<std::string> rom128{"zx128_0.rom", "zx128_1.rom"};

INSTANTIATE_TEST_SUITE_P(RealRoms, TapeLoading,
                         ::testing::Values(TapeCase{"zx-spectrum-48k", rom48, "prueba.tap", true},
                                           TapeCase{"zx-spectrum-48k", rom48, "prueba.tap", false},
                                           TapeCase{"zx-spectrum-48k", rom48, "prueba.tzx", true},
                                           TapeCase{"zx-spectrum-48k", rom48, "prueba.tzx", false},
                                           TapeCase{"zx-spectrum-128k", rom128, "prueba.tap", true},
                                           TapeCase{"zx-spectrum-128k", rom128, "prueba.tap", false},
                                           TapeCase{"zx-spectrum-128k", rom128, "prueba.tzx", true},
                                           TapeCase{"zx-spectrum-128k", rom128, "prueba.tzx", false}),
                         [](const auto& info) {
                           // Drops the 12 characters of "zx-spectrum-", because GoogleTest allows
                           // no hyphens in these names; the first case becomes 48k_tap_fast. A
                           // machine name shorter than that would make substr throw.
                           std::string name = std::string(info.param.machine).substr(12) + "_" +
                                              (std::string_view(info.param.tape) == "prueba.tzx" ? "tzx" : "tap") +
                                              (info.param.fast_load ? "_fast" : "_real");
                           return name;
                         });

}  // namespace
}  // namespace plena::cores::spectrum
