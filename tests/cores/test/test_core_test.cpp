/*
 * Checks the test core's basic contract: its table and machine data, the requests it makes on
 * creation, its frame trace, and saving and loading its state. Trace lines carry the frame number,
 * the tick and a checksum of the picture, so comparing lines compares whole runs of frames. The
 * state tests rely on a fixed layout of 61 bytes, which one test spells out and another damages at
 * known offsets. A change to that layout has to be made in both.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/picture.hpp"
#include "test_host.hpp"

namespace plena::cores::test {
namespace {

TEST(TestCore, TableAndInfo) {
  const plena_core_api& api = test_core();
  EXPECT_EQ(api.contract_version, 7u);
  // Adding or removing a table entry changes table_size, so such a change has to be made here too.
  EXPECT_EQ(api.table_size, 296u);
  plena_core_info info{};
  ASSERT_EQ(api.info(&info), PLENA_STATUS_OK);
  EXPECT_STREQ(info.id, "test");
  EXPECT_STREQ(info.name, "Maquina de prueba");
  EXPECT_STREQ(info.version, "0.1.0");
  ASSERT_EQ(info.machine_count, 1u);
  EXPECT_STREQ(info.machine_ids[0], "test-pattern");

  char buffer[128];
  std::size_t length = sizeof buffer;
  ASSERT_EQ(api.machine_info("test-pattern", buffer, &length), PLENA_STATUS_OK);
  EXPECT_STREQ(buffer, R"({"channels":2,"id":"test-pattern","pixel_formats":["xrgb8888"],"sample_rate":44100})");
  // The call takes the capacity in length and may write the used length back, so it is set again
  // before reuse.
  length = sizeof buffer;
  EXPECT_EQ(api.machine_info("zx-spectrum-48k", buffer, &length), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_STREQ(api.last_error(nullptr), "maquina desconocida");
}

TEST(TestCore, CreateAsksTheHostInOrder) {
  TestCore core;
  ASSERT_EQ(core.status(), PLENA_STATUS_OK);
  EXPECT_EQ(core.host().requests, (std::vector<std::uint32_t>{3, 4, 5, 1}));
  // Stops the test here if the host received no sound or geometry, since the lines below
  // dereference both.
  ASSERT_TRUE(core.host().audio && core.host().geometry);
  EXPECT_EQ(core.host().audio->sample_rate, 44100u);
  EXPECT_EQ(core.host().audio->channels, 2u);
  EXPECT_EQ(core.host().geometry->width, 320u);
  EXPECT_EQ(core.host().geometry->max_height, 240u);
  EXPECT_DOUBLE_EQ(core.host().geometry->aspect, 4.0 / 3.0);
  EXPECT_EQ(core.host().logs, (std::vector<std::string>{"core test: maquina test-pattern creada"}));
  EXPECT_EQ(core.error(), "");
}

TEST(TestCore, TraceLinesOfTheStoredDefinition) {
  TestCore core;
  ASSERT_EQ(core.status(), PLENA_STATUS_OK);
  plena_video_frame frame{};
  ASSERT_EQ(core.api().video(core.get(), &frame), PLENA_STATUS_OK);
  EXPECT_TRUE(plena::test::matches_reference("cores/test/after-create", plena::test::picture_of(frame), 0xfcaa4195u));
  core.start_trace();
  EXPECT_TRUE(core.lines().empty());
  // Frames are numbered from 1 and last 70,000 ticks, so lines()[49] is frame 50 at 50 * 70000 =
  // 3500000.
  ASSERT_EQ(core.run_frames(50), PLENA_STATUS_OK);
  ASSERT_EQ(core.lines().size(), 50u);
  EXPECT_EQ(core.lines()[0], "FRAME=000001 TICK=0000070000 VCRC=7e51a627");
  EXPECT_EQ(core.lines()[1], "FRAME=000002 TICK=0000140000 VCRC=68ad694c");
  EXPECT_EQ(core.lines()[49], "FRAME=000050 TICK=0003500000 VCRC=b68b66e5");

  // A null function stops the lines.
  ASSERT_EQ(core.api().trace(core.get(), nullptr, nullptr), PLENA_STATUS_OK);
  ASSERT_EQ(core.run_frames(1), PLENA_STATUS_OK);
  EXPECT_EQ(core.lines().size(), 50u);
}

TEST(TestCore, RunTicksTracesEveryFrameEnd) {
  TestCore core;
  core.start_trace();
  ASSERT_EQ(core.api().run_ticks(core.get(), 69999), PLENA_STATUS_OK);
  EXPECT_TRUE(core.lines().empty());
  // Zero ticks are accepted and move nothing. The single tick after them makes 69999 + 1 = 70000
  // and ends the frame.
  ASSERT_EQ(core.api().run_ticks(core.get(), 0), PLENA_STATUS_OK);
  ASSERT_EQ(core.api().run_ticks(core.get(), 1), PLENA_STATUS_OK);
  ASSERT_EQ(core.lines().size(), 1u);
  EXPECT_EQ(core.lines()[0], "FRAME=000001 TICK=0000070000 VCRC=7e51a627");
  ASSERT_EQ(core.api().run_ticks(core.get(), 35000), PLENA_STATUS_OK);
  EXPECT_EQ(core.lines().size(), 1u);
  // The frame left half done is completed by run_frame.
  ASSERT_EQ(core.run_frames(1), PLENA_STATUS_OK);
  EXPECT_EQ(core.lines().back(), "FRAME=000002 TICK=0000140000 VCRC=68ad694c");

  // One call can cross several frame ends, and each gives its line: 140000 ticks are two frames.
  TestCore twice;
  twice.start_trace();
  ASSERT_EQ(twice.api().run_ticks(twice.get(), 140000), PLENA_STATUS_OK);
  EXPECT_EQ(twice.lines().size(), 2u);
}

TEST(TestCore, Registers) {
  TestCore core;
  EXPECT_EQ(core.text(core.api().registers), R"({"frame":0,"tick":0})");
  core.run_frames(1);
  EXPECT_EQ(core.text(core.api().registers), R"({"frame":1,"tick":70000})");
}

TEST(TestCore, StateBytesRightAfterCreate) {
  TestCore core;
  // The block starts with an 11-byte header: the name's length, the name, the version 2 in two
  // bytes and the size 0x32 = 50 in four, low byte first. The 50 bytes of data follow, which makes
  // 61. Among them 0x01B8 is the 440 Hz tone, and 0xA0 and 0x78 are 160 and 120, the centre of the
  // picture.
  std::vector<std::uint8_t> expected{0x04, 't', 'e', 's', 't', 0x02, 0x00, 0x32, 0x00, 0x00, 0x00};
  expected.insert(expected.end(), 28, 0);
  expected.insert(expected.end(), {0xB8, 0x01, 0x00, 0x00});
  expected.insert(expected.end(), 5, 0);
  expected.insert(expected.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xA0, 0, 0, 0, 0x78, 0, 0, 0, 0x00});
  ASSERT_EQ(expected.size(), 61u);
  std::size_t size = 0;
  ASSERT_EQ(core.api().state_size(core.get(), &size), PLENA_STATUS_OK);
  EXPECT_EQ(size, 61u);
  EXPECT_EQ(core.state(), expected);
}

TEST(TestCore, ALoadedStateRepeatsTheFollowingFrames) {
  TestCore core;
  core.start_trace();
  ASSERT_EQ(core.api().load_content(core.get(), nullptr), PLENA_STATUS_INVALID_ARGUMENT);
  const std::uint8_t game[] = {1, 2, 3};
  const plena_content content{PLENA_MEDIA_NONE, "juego.bin", game, sizeof game, nullptr};
  ASSERT_EQ(core.api().load_content(core.get(), &content), PLENA_STATUS_OK);
  ASSERT_EQ(core.set_option("tone", "\"a5\""), PLENA_STATUS_OK);
  core.run_frames(7);
  // Leaves the machine 1234 ticks into a frame, so the saved state must also restore a frame that
  // is partly done.
  core.api().run_ticks(core.get(), 1234);
  const auto saved = core.state();
  core.run_frames(5);
  // The trace goes on collecting across the load, so each run is taken as the last five lines.
  const std::vector<std::string> after(core.lines().end() - 5, core.lines().end());

  ASSERT_EQ(core.load(saved), PLENA_STATUS_OK);
  core.run_frames(5);
  const std::vector<std::string> again(core.lines().end() - 5, core.lines().end());
  EXPECT_EQ(again, after);
}

TEST(TestCore, ARefusedStateLeavesTheMachineAsItWas) {
  TestCore core;
  core.run_frames(3);
  const auto good = core.state();
  ASSERT_EQ(good.size(), 61u);
  // Two more frames set the machine apart from the saved state. If a refused load had applied part
  // of its bytes, the comparison with current would fail.
  core.run_frames(2);
  const auto current = core.state();
  const std::uint32_t picture = core.picture_crc();

  struct Damage {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* message;
  };
  auto level_two = good;
  // 11 skips the header and 36 is the field's offset in the data. The field takes 0 or 1, so 2 is
  // refused.
  level_two[11 + 36] = 2;  // level_high
  auto fire_two = good;
  fire_two[60] = 2;
  auto version = good;
  version[5] = 1;
  auto short_block = good;
  short_block.resize(short_block.size() - 1);
  // Byte 7 is the low byte of the block's size. Setting it to 49 keeps the header in step with the
  // shortened data, so the load fails at the last field and not at the size. The long block gets
  // 51 in the same way.
  short_block[7] = 49;
  auto long_block = good;
  long_block.push_back(0);
  long_block[7] = 51;
  // Here the size stays at 50, so the extra byte lies after the block instead of inside it.
  auto stray = good;
  stray.push_back(0);
  const Damage damages[] = {
      {"level_high", level_two, "estado incompleto: bloque 'test', campo 'level_high'"},
      {"fire", fire_two, "estado incompleto: bloque 'test', campo 'fire'"},
      {"version", version, "estado incompatible: bloque 'test' version 1 (este programa usa la 2)"},
      {"short", short_block, "estado incompleto: bloque 'test', campo 'fire'"},
      {"long", long_block, "estado incompatible: el bloque 'test' tiene otro tamano"},
      {"stray", stray, "estado incompatible: sobran datos despues del ultimo bloque"},
      {"empty", {}, "estado incompleto: falta el bloque 'test'"},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    EXPECT_EQ(core.load(damage.bytes), PLENA_STATUS_STATE_INCOMPATIBLE);
    EXPECT_EQ(core.error(), damage.message);
    EXPECT_EQ(core.state(), current);
    EXPECT_EQ(core.picture_crc(), picture);
  }
  // The undamaged bytes still load after all the refusals: frame 3 is at 3 * 70000 = 210000 ticks.
  ASSERT_EQ(core.load(good), PLENA_STATUS_OK);
  EXPECT_EQ(core.text(core.api().registers), R"({"frame":3,"tick":210000})");
}

TEST(TestCore, AfterALoadThePictureShowsTheRestoredCountersAndTheSoundWaits) {
  TestCore core;
  const auto start = core.state();
  core.run_frames(4);
  plena_audio_buffer before{};
  ASSERT_EQ(core.api().audio(core.get(), &before), PLENA_STATUS_OK);
  // The samples are copied before the load, so the comparison is with the old sound and not with a
  // buffer the core may have rewritten.
  const std::vector<std::int16_t> sound(before.samples, before.samples + 2 * before.frame_count);
  ASSERT_EQ(core.load(start), PLENA_STATUS_OK);
  // The load redraws at once from the restored counters, while the audio buffer keeps the last
  // frame that was run.
  EXPECT_EQ(core.picture_crc(), 0xfcaa4195u);
  plena_audio_buffer after{};
  ASSERT_EQ(core.api().audio(core.get(), &after), PLENA_STATUS_OK);
  EXPECT_EQ(std::vector<std::int16_t>(after.samples, after.samples + 2 * after.frame_count), sound);
}

}  // namespace
}  // namespace plena::cores::test
