/*
 * Exercises the drive model as a controller sees it: disk insertion, head steps, motor and index
 * timing, reading and writing of cells, and saved state. Time moves only when a test calls run_to,
 * which carries out the motor and index events due by then, while cell reads and writes advance
 * the position by one cell each. Most cell tests start from a drive already selected, loaded and
 * up to speed, because readiness takes 400 ms after the motor start.
 */
#include <gtest/gtest.h>

#include "devices/floppy_drive.hpp"
#include "media/track_writer.hpp"

namespace plena::devices {
namespace {

// A clock of whole T-states per millisecond keeps the event times exact.
constexpr std::uint64_t clock_hz = 4000000;

// The tests below count on this geometry giving tracks of 6250 cells, numbered 0 to 6249.
media::DiskImage disk(std::uint32_t sides, std::uint32_t cylinders) {
  const media::SectorGeometry g{9, 1, 2, 1, media::mfm_layout, false, 0xE5};
  return media::build_disk_image(sides, cylinders, {}, g);
}

// A drive with a disk, selected, head loaded and spinning.
FloppyDrive spinning(std::uint32_t drive_cylinders, media::DiskImage image) {
  FloppyDrive d(2, drive_cylinders, clock_hz);
  d.selected = true;
  d.insert_disk(std::move(image));
  d.set_head_loaded(true);
  // The disk must be in before the motor is switched on, since an empty drive ignores the motor
  // line going on.
  d.set_motor(true, 0);
  d.run_to(ms_to_tstates(clock_hz, 400));
  return d;
}

TEST(FloppyDrive, DiskCylindersTheDriveCanRead) {
  struct Case {
    std::uint32_t drive_cylinders, disk_cylinders;
    bool unreadable;
  };
  // The limits lie ten above the number of cylinders the head can reach: 42 + 10 = 52 for a
  // 40-cylinder drive and 84 + 10 = 94 for an 80-cylinder one.
  const Case cases[] = {{40, 80, true},  {40, 52, false}, {40, 53, true},
                        {40, 42, false}, {80, 94, false}, {80, 95, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.drive_cylinders << " " << c.disk_cylinders);
    FloppyDrive d(1, c.drive_cylinders, clock_hz);
    // A disk with too many cylinders is still accepted; it only leaves the drive with no track
    // selected.
    ASSERT_TRUE(d.insert_disk(media::DiskImage(1, c.disk_cylinders, 100)));
    EXPECT_EQ(d.unreadable, c.unreadable);
    EXPECT_EQ(d.track_selected, !c.unreadable);
  }
  FloppyDrive none = FloppyDrive::empty_slot();
  EXPECT_FALSE(none.insert_disk(disk(1, 40)));
  EXPECT_FALSE(none.loaded);
}

TEST(FloppyDrive, StepsStopAtTheEndStops) {
  // The head travels a little past the nominal count, to cylinder 41 or 83. A hundred steps exceed
  // both, so the surplus ones must leave it at the stop.
  for (const auto& [cylinders, last] : {std::pair{40u, 41u}, std::pair{80u, 83u}}) {
    FloppyDrive d(1, cylinders, clock_hz);
    for (int i = 0; i < 100; ++i) d.step(true);
    EXPECT_EQ(d.cylinder, last);
    EXPECT_FALSE(d.track0);
    for (int i = 0; i < 100; ++i) d.step(false);
    EXPECT_EQ(d.cylinder, 0u);
    EXPECT_TRUE(d.track0);
  }
}

TEST(FloppyDrive, MotorMakesTheDriveReadyAndTurnsTheIndex) {
  FloppyDrive d(1, 40, clock_hz);
  d.set_motor(true, 0);
  EXPECT_FALSE(d.motor_on);  // ignored while empty
  d.insert_disk(disk(1, 40));
  EXPECT_FALSE(d.ready);
  const std::uint64_t ms = ms_to_tstates(clock_hz, 1);
  // Has to be repeated, because the call made before the disk went in had no effect.
  d.set_motor(true, 0);
  // One T-state short of 400 ms, to pin down the exact moment of readiness.
  d.run_to(400 * ms - 1);
  EXPECT_FALSE(d.ready);
  // The count goes up when a pulse ends, not when it starts: pulses begin at 190 and 390 ms, but
  // by now only the one ending at 200 ms has counted.
  EXPECT_EQ(d.index_count, 1u);
  d.run_to(400 * ms);
  EXPECT_TRUE(d.ready);
  // The first edge 190 ms after the motor start, then 10 ms of pulse every 200 ms.
  EXPECT_EQ(d.index_count, 2u);
  d.run_to(600 * ms);
  EXPECT_EQ(d.index_count, 3u);
  d.run_to(790 * ms);
  EXPECT_TRUE(d.index_pulse);
  d.run_to(800 * ms);
  EXPECT_FALSE(d.index_pulse);
  EXPECT_EQ(d.index_count, 4u);
  d.set_motor(false, 800 * ms);
  // Readiness outlasts the motor by 300 ms, from 800 to 1100 ms, and after that no event is left
  // pending.
  d.run_to(1100 * ms - 1);
  EXPECT_TRUE(d.ready);
  d.run_to(1100 * ms);
  EXPECT_FALSE(d.ready);
  EXPECT_FALSE(d.next_event());
  // A disk inserted while the motor line is on is ready at once.
  d.set_motor(true, 2000 * ms);
  d.eject();
  // Ejecting does not drop the motor line, although an empty drive would not accept it being
  // switched on.
  EXPECT_TRUE(d.motor_on);
  d.insert_disk(disk(1, 40));
  EXPECT_TRUE(d.ready);
}

TEST(FloppyDrive, CellsReadAsMarksWeakBytesOrNothing) {
  media::DiskImage image(1, 40, 6250);
  image.tracks[0].data[10] = 0xA1;
  image.tracks[0].flags[10] = media::cell_mark;
  image.tracks[0].data[11] = 0xA1;
  image.tracks[0].flags[11] = media::cell_mark | media::cell_weak;
  FloppyDrive d = spinning(40, std::move(image));
  d.position = 10;
  d.read_cell();
  EXPECT_EQ(d.data, 0xFFA1);
  // The weak flag wins over the mark flag on the same cell. The byte may differ between reads, so
  // the test repeats and checks only that no mark shows in the high byte.
  for (int i = 0; i < 20; ++i) {
    d.position = 11;
    d.read_cell();
    EXPECT_LT(d.data, 0x100);
  }
  EXPECT_EQ(d.position, 12u);

  // Head 1 of a one-sided disk: the disk turns under nothing.
  d.select_head(1);
  EXPECT_FALSE(d.track_selected);
  d.read_cell();
  // A value above a byte, but without the FF of a mark, stands for nothing read. The position
  // still moves on from 12 to 13.
  EXPECT_EQ(d.data, 0x0100);
  EXPECT_EQ(d.position, 13u);
}

TEST(FloppyDrive, WritesStoreMarksAndRespectProtection) {
  FloppyDrive d = spinning(40, disk(1, 40));
  d.position = 100;
  // The high byte FF becomes the mark flag and the low byte the data; a plain value such as 0x0042
  // leaves the flags at 0.
  EXPECT_TRUE(d.write_cell(0xFFA1));
  EXPECT_EQ(d.disk->tracks[0].data[100], 0xA1);
  EXPECT_EQ(d.disk->tracks[0].flags[100], media::cell_mark);
  EXPECT_TRUE(d.disk->tracks[0].modified);
  EXPECT_TRUE(d.modified);
  EXPECT_TRUE(d.write_cell(0x0042));
  EXPECT_EQ(d.disk->tracks[0].flags[101], 0);

  d.set_write_protect_switch(true);
  EXPECT_TRUE(d.write_protected);
  const std::uint8_t before = d.disk->tracks[0].data[102];
  EXPECT_FALSE(d.write_cell(0x0099));
  EXPECT_EQ(d.disk->tracks[0].data[102], before);
  // A refused write still lets the disk turn past cell 102.
  EXPECT_EQ(d.position, 103u);

  // The last cell brings the index round.
  d.position = 6249;
  d.read_cell();
  EXPECT_TRUE(d.index);
  // This read takes cell 0 of the new revolution, hence position 1 after it.
  d.read_cell();
  EXPECT_EQ(d.position, 1u);
}

TEST(FloppyDrive, TurnsAboutHalfARevolutionOnInsertion) {
  FloppyDrive d = spinning(40, disk(1, 40));
  for (int i = 0; i < 200; ++i) {
    const std::uint32_t before = d.position;
    d.update_track(2);
    // Adding a whole track before subtracting keeps the unsigned difference from wrapping: from
    // 5000 to 1875 gives (1875 + 6250 - 5000) % 6250 = 3125.
    const std::uint32_t moved = (d.position + 6250 - before) % 6250;
    EXPECT_GE(moved, 3125u - 281);
    EXPECT_LE(moved, 3125u + 281);
  }
}

TEST(FloppyDrive, StateRoundTripsInFiftyFourBytes) {
  FloppyDrive d = spinning(40, disk(2, 40));
  d.step(true);
  d.position = 1234;
  d.data = 0xFFA1;
  d.motor_event_at = 0;  // due at time 0: stored as 1
  d.motor_event_pending = true;
  sdk::StateWriter out;
  d.save_state(out);
  const auto bytes = out.finish();
  ASSERT_TRUE(bytes);
  // Name length, name, version and payload size: 1 + 12 + 2 + 4 = 19 bytes before the payload.
  const std::size_t header = 1 + std::string_view("floppy-drive").size() + 2 + 4;
  EXPECT_EQ(bytes->size(), header + 54);

  FloppyDrive back(2, 40, clock_hz);
  // The 54 bytes cannot hold the disk's contents, so the disk goes in before the state is loaded.
  back.insert_disk(disk(2, 40));
  sdk::StateReader in(*bytes);
  back.load_state(in);
  ASSERT_TRUE(in.finish());
  back.sanitize();
  EXPECT_TRUE(back.motor_event_pending);
  // An event due at time 0 must come back as pending and not be taken for no event.
  EXPECT_EQ(back.motor_event_at, 0u);
  EXPECT_EQ(back.index_event_pending, d.index_event_pending);
  EXPECT_EQ(back.index_event_at, d.index_event_at);
  EXPECT_EQ(back.cylinder, 1u);
  EXPECT_EQ(back.position, 1234u);
  EXPECT_EQ(back.data, 0xFFA1);
  EXPECT_TRUE(back.track_selected);
  // Tracks are numbered cylinder by cylinder: cylinder 1 of a two-sided disk, head 0, is 1 * 2 + 0
  // = 2.
  EXPECT_EQ(back.track_index, 2u);
  EXPECT_TRUE(back.ready);

  // A flag byte other than 0 or 1 is the field missing.
  auto damaged = *bytes;
  damaged[header + 2] = 2;
  sdk::StateReader bad(damaged);
  FloppyDrive other(2, 40, clock_hz);
  other.load_state(bad);
  const auto result = bad.finish();
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("'ready'"), std::string::npos) << result.error();
}

TEST(FloppyDrive, SanitizeRepairsWhatALoadCannotHold) {
  FloppyDrive d(1, 40, clock_hz);
  d.loaded = true;  // a state said so, but the core restored no disk
  d.ready = true;
  d.head = 1;
  d.cylinder = 42;
  d.sanitize();
  EXPECT_FALSE(d.loaded);
  EXPECT_FALSE(d.ready);
  EXPECT_EQ(d.head, 0u);
  // Cylinder 42 is one past the stop at 41; it goes back to 0 and not to the nearest valid
  // cylinder, and track0 has to agree with it.
  EXPECT_EQ(d.cylinder, 0u);
  EXPECT_TRUE(d.track0);
  EXPECT_TRUE(d.write_protected);
}

}  // namespace
}  // namespace plena::devices
