// Both models used as a person would, on their real ROMs: boot, type, make a program and
// load it back. Skipped without the shared test data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cores/zx81_ace/screen_text.hpp"
#include "cores/zx81_ace/zx81_ace_core.hpp"
#include "support/testdata.hpp"

namespace plena::cores::zx81_ace::test {
namespace {

#define REQUIRE_ROMS(host, id) \
  if (!add_real_roms(host, id)) PLENA_SKIP_ABSENT() << "test data absent: the " << (id) << " ROM"

std::string zx81_screen(const Zx81AceCore& core) {
  return joined(zx81_screen_text([&](std::uint16_t a) { return core.peek(a); }));
}
std::string ace_screen(const Zx81AceCore& core) {
  return joined(ace_screen_text([&](std::uint16_t a) { return core.peek(a); }));
}

TEST(Zx81AceRomTest, TheZx81BootsToItsCursor) {
  RecordingHost host;
  REQUIRE_ROMS(host, "zx81");
  Zx81AceCore core("zx81", host);
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  core.run_frames(200);
  EXPECT_EQ(zx81_screen(core), "k");
}

// A text given while the ROM starts (power-on, a reset, a power cycle) waits until the ROM
// first waits for a key instead of being lost while it clears its RAM.
TEST(Zx81AceRomTest, ATextGivenAtStartWaitsForTheRom) {
  struct Case {
    const char* name;
    int reset_kind;  // -1: typed at power-on
  };
  const Case cases[] = {{"power-on", -1}, {"reset", PLENA_RESET_SOFT}, {"power cycle", PLENA_RESET_POWER_CYCLE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    REQUIRE_ROMS(host, "zx81");
    Zx81AceCore core("zx81", host);
    if (c.reset_kind >= 0) {
      core.run_frames(200);
      ASSERT_EQ(core.api().reset(core.get(), static_cast<std::uint32_t>(c.reset_kind)), PLENA_STATUS_OK);
    }
    // In K mode p is PRINT.
    ASSERT_EQ(core.type("p6*7\n"), PLENA_STATUS_OK);
    core.run_until_typed();
    core.run_frames(50);
    EXPECT_TRUE(zx81_screen(core).starts_with("42")) << zx81_screen(core);
  }
}

TEST(Zx81AceRomTest, AProgramTypedSavedAndLoadedBack) {
  std::vector<std::uint8_t> file;
  {
    RecordingHost host;
    REQUIRE_ROMS(host, "zx81");
    Zx81AceCore core("zx81", host);
    // The ROM clears and checks its RAM for about 150 frames before it takes keys, and
    // needs some 30 more to enter a line.
    core.run_frames(200);
    ASSERT_EQ(core.type("10p\"PLENUMBRA\"\n"), PLENA_STATUS_OK);
    core.run_until_typed();
    core.run_frames(100);
    EXPECT_EQ(zx81_screen(core), "  10>PRINT \"PLENUMBRA\"|k");
    file = zx81_program_file(core);
  }
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast);
    RecordingHost host;
    REQUIRE_ROMS(host, "zx81");
    Zx81AceCore core("zx81", host);
    std::uint8_t changed = 0;
    ASSERT_EQ(core.api().set_option(core.get(), "fast_load", fast ? "true" : "false", &changed), PLENA_STATUS_OK);
    ASSERT_EQ(core.load("prueba.p", file), PLENA_STATUS_OK) << core.error();
    plena_media_position position{};
    bool played = false;
    for (int frame = 0; frame < 3000; ++frame) {
      core.run_frames(1);
      core.api().media_position(core.get(), 0, &position);
      played = played || position.active != 0;
      if (frame > 50 && zx81_screen(core).find("PRINT \"PLENUMBRA\"") != std::string::npos && position.active == 0)
        break;
    }
    EXPECT_EQ(played, !fast);
    EXPECT_EQ(position.active, 0);
    core.run_frames(50);
    ASSERT_EQ(core.type("r\n"), PLENA_STATUS_OK);
    core.run_until_typed();
    core.run_frames(100);
    EXPECT_TRUE(zx81_screen(core).starts_with("PLENUMBRA")) << zx81_screen(core);
    if (fast) {
      EXPECT_EQ(host.fast_load, (std::vector<std::uint8_t>{1, 0}));
    } else {
      EXPECT_TRUE(host.fast_load.empty());
    }
  }
}

TEST(Zx81AceRomTest, TheAceBootsAndRunsForth) {
  RecordingHost host;
  REQUIRE_ROMS(host, "jupiter-ace");
  Zx81AceCore core("jupiter-ace", host);
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  core.run_frames(200);
  EXPECT_EQ(ace_screen(core), "..");
  ASSERT_EQ(core.type(": sq dup * ;\n7 sq .\n"), PLENA_STATUS_OK);
  core.run_until_typed();
  core.run_frames(20);
  EXPECT_NE(ace_screen(core).find("7 sq . 49"), std::string::npos) << ace_screen(core);
}

// A word defined, saved with no tape in (the host names the new tape), and loaded into a
// fresh Ace by load_content, whose boot keys go on through typing_stop calls.
TEST(Zx81AceRomTest, AceWordSavedAndLoadedBack) {
  std::vector<std::uint8_t> file;
  {
    RecordingHost host;
    REQUIRE_ROMS(host, "jupiter-ace");
    host.medium_name = "sq.tap";
    Zx81AceCore core("jupiter-ace", host);
    core.run_frames(200);
    ASSERT_EQ(core.type(": sq dup * ;\nsave sq\n"), PLENA_STATUS_OK);
    core.run_until_typed();
    core.run_frames(50);
    EXPECT_EQ(host.medium_requests, std::vector<std::string>{"tap"});
    const auto units = core.units();
    ASSERT_EQ(units.size(), 1u);
    ASSERT_NE(units[0].medium, nullptr);
    EXPECT_STREQ(units[0].medium, "sq.tap");
    EXPECT_EQ(units[0].modified, 1);
    // The tape stands after what was recorded on it, as the recorder shows: block 2 of 2.
    plena_media_position position{};
    ASSERT_EQ(core.api().media_position(core.get(), 0, &position), PLENA_STATUS_OK);
    EXPECT_EQ(position.length, 2u);
    EXPECT_EQ(position.position, 2u);
    const auto blocks = nlohmann::json::parse(core.text([](plena_instance* i, char* b, std::size_t* n) {
      return plena_core_entry_zx81_ace()->media_blocks(i, 0, b, n);
    }));
    ASSERT_EQ(blocks.size(), 2u) << blocks.dump();
    EXPECT_EQ(blocks[0]["kind"], "header");
    EXPECT_EQ(blocks[0]["header_type"], 0);
    EXPECT_EQ(blocks[0]["name"], "sq");
    EXPECT_EQ(blocks[1]["kind"], "data");
    std::size_t length = 0;
    core.api().media_save(core.get(), 0, nullptr, &length);
    file.resize(length);
    ASSERT_EQ(core.api().media_save(core.get(), 0, file.data(), &length), PLENA_STATUS_OK) << core.error();
    EXPECT_EQ(core.units()[0].modified, 0);
  }
  RecordingHost host;
  REQUIRE_ROMS(host, "jupiter-ace");
  Zx81AceCore core("jupiter-ace", host);
  ASSERT_EQ(core.load("sq.tap", file), PLENA_STATUS_OK) << core.error();
  for (int frame = 0; frame < 400; ++frame) {
    core.run_frames(1);
    if (frame % 7 == 0) {
      ASSERT_EQ(core.api().typing_stop(core.get()), PLENA_STATUS_OK);
      EXPECT_NE(core.text(core.api().typing_status).find("none"), std::string::npos);
    }
  }
  EXPECT_NE(ace_screen(core).find("load sq"), std::string::npos) << ace_screen(core);
  ASSERT_EQ(core.type("7 sq .\n"), PLENA_STATUS_OK);
  core.run_until_typed();
  core.run_frames(20);
  EXPECT_NE(ace_screen(core).find("7 sq . 49"), std::string::npos) << ace_screen(core);
}

}  // namespace
}  // namespace plena::cores::zx81_ace::test
