/*
 * Drives the floppy controller in simulated time and checks its registers, its request lines and
 * the disk image behind it. A Rig joins two drives to one controller and holds the clock: a test
 * sets registers, writes a command at time t, then alternates run_to with data accesses until BUSY
 * clears. status() is used to look at the register, while read_status() also acknowledges INTRQ,
 * so the choice of call matters in every polling loop. The later tests bypass the controller to
 * inspect the image, or bend a saved state and check what sanitize makes of it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "devices/wd17xx.hpp"
#include "media/track_writer.hpp"
#include "media/trdos.hpp"
#include "sdk/bytes.hpp"

namespace plena::devices {
namespace {

// At 3.5 MHz a millisecond is 3500 T-states, the unit of all times passed to the controller.
constexpr std::uint64_t clock_hz = 3500000;

std::uint64_t ms(std::uint64_t milliseconds) { return ms_to_tstates(clock_hz, milliseconds); }

media::DiskImage trdos_disk() { return *media::read_trd(media::new_trdos_disk(), {}); }

// Two 2 × 80 drives on one controller, as the Beta 128 (head load switches the motor) or
// the MSX interface (ready when a disk is in) wire them.
struct Rig {
  // The controller is given the addresses of both drives, so a Rig must stay where it was built.
  // Declared before fdc, the drives are also destroyed after it.
  FloppyDrive a{2, 80, clock_hz};
  FloppyDrive b{2, 80, clock_hz};
  Wd17xx fdc;
  std::uint64_t t = 0;

  explicit Rig(bool msx = false, Wd17xx::Variant variant = Wd17xx::Variant::head_load, bool with_disk = true)
      : fdc(variant, clock_hz, !msx, 0, msx) {
    fdc.attach(0, &a);
    fdc.attach(1, &b);
    if (with_disk) a.insert_disk(trdos_disk());
    fdc.reset();
    fdc.select_drive(0);
    // Head load does not switch the motor in this wiring, so the rig starts it by hand.
    if (msx) a.set_motor(true, 0);
  }
  void run(std::uint64_t dt) {
    t += dt;
    fdc.run_to(t);
  }
  void command(std::uint8_t value) { fdc.write_command(value, t); }
  // Runs until BUSY clears; false when it did not within the limit.
  bool until_idle(std::uint64_t limit = ms(10000)) {
    const std::uint64_t end = t + limit;
    while (t < end) {
      // This read clears INTRQ as well, so a test that checks intrq() after a command has to loop
      // on status() instead.
      if ((fdc.read_status(t) & 0x01) == 0) return true;
      run(200);
    }
    return false;
  }
  // Reads data while the controller asks, until BUSY clears.
  std::vector<std::uint8_t> read_all(std::uint64_t limit = ms(10000)) {
    std::vector<std::uint8_t> out;
    const std::uint64_t end = t + limit;
    // An MFM byte at 250 kbit/s lasts 32 µs, or 112 T-states, so steps of 100 look at least once
    // per byte. On a timeout the bytes read so far are returned without a sign of it; callers
    // notice by the size or contents.
    while (t < end && (fdc.status() & 0x01) != 0) {
      fdc.run_to(t);
      if (fdc.datarq()) out.push_back(fdc.read_data(t));
      t += 100;
    }
    return out;
  }
  // Leaves the head on cylinder 0, INTRQ acknowledged by until_idle, and the motor running for
  // another 500 ms so that later commands are not timed with a spin-up in them.
  void spin_up() {
    command(0x08);  // RESTORE with the head loaded
    until_idle();
    run(ms(500));
  }
};

TEST(Wd17xx, RestoreStepsOutAtTheStepRate) {
  const std::uint64_t rates[] = {6, 12, 20, 30};
  for (std::uint8_t bits = 0; bits < 4; ++bits) {
    SCOPED_TRACE(int(bits));
    Rig r;
    for (int i = 0; i < 10; ++i) r.a.step(true);
    r.command(bits);
    std::vector<std::uint64_t> step_times = {r.t};
    std::uint32_t cylinder = r.a.cylinder;
    // The first step belongs to the command itself: from cylinder 10 the drive is already on 9
    // before any time has passed.
    EXPECT_EQ(cylinder, 9u);
    while ((r.fdc.status() & 0x01) != 0 && r.t < ms(2000)) {
      r.run(10);
      if (r.a.cylinder != cylinder) {
        cylinder = r.a.cylinder;
        step_times.push_back(r.t);
      }
    }
    // One entry is the command's own step from 10 to 9, the other nine are the steps from 9 down
    // to 0.
    ASSERT_EQ(step_times.size(), 10u);
    for (std::size_t i = 1; i < step_times.size(); ++i) {
      // The loop looks every 10 T-states, hence the tolerance of 10.
      EXPECT_NEAR(static_cast<double>(step_times[i] - step_times[i - 1]), static_cast<double>(ms(rates[bits])), 10.0);
    }
    EXPECT_EQ(r.fdc.track(), 0);
    EXPECT_TRUE(r.fdc.intrq());
    // Of BUSY (0x01) and TRACK 0 (0x04) only the second may be left. INTRQ is checked before this
    // read because the read clears it.
    EXPECT_EQ(r.fdc.read_status(r.t) & 0x05, 0x04);
    EXPECT_FALSE(r.fdc.intrq());
  }
}

TEST(Wd17xx, FastStepRatesOfVariantOne) {
  const std::uint64_t rates[] = {2, 3, 5, 6};
  for (std::uint8_t bits = 0; bits < 4; ++bits) {
    Rig r(false, Wd17xx::Variant::motor_on_fast_step);
    r.a.step(true);
    r.a.step(true);
    r.command(bits | 0x08);  // no spin-up wait
    const std::uint64_t start = r.t;
    EXPECT_EQ(r.a.cylinder, 1u);
    // One T-state before the step is due nothing may have moved. For bits 0 the rate is 2 ms:
    // cylinder 1 at 6999 T-states, cylinder 0 at 7000.
    r.fdc.run_to(start + ms(rates[bits]) - 1);
    EXPECT_EQ(r.a.cylinder, 1u);
    r.fdc.run_to(start + ms(rates[bits]));
    EXPECT_EQ(r.a.cylinder, 0u);
  }
}

TEST(Wd17xx, SeekAndStepEdgeCases) {
  Rig r;
  r.fdc.set_track(5);
  // SEEK takes its target from the data register and compares it with the track register, not with
  // the drive. Both hold 5, so nothing steps although the head is on cylinder 0.
  r.fdc.write_data(5, r.t);
  r.command(0x10);  // SEEK to where the register already is
  EXPECT_EQ(r.fdc.status() & 0x01, 0);
  EXPECT_EQ(r.a.cylinder, 0u);

  r.fdc.write_data(3, r.t);
  r.fdc.set_track(0);
  r.command(0x10);
  ASSERT_TRUE(r.until_idle());
  EXPECT_EQ(r.a.cylinder, 3u);
  EXPECT_EQ(r.fdc.track(), 3);
  r.command(0x50);  // STEP-IN with update
  ASSERT_TRUE(r.until_idle());
  EXPECT_EQ(r.a.cylinder, 4u);
  EXPECT_EQ(r.fdc.track(), 4);
  r.command(0x20);  // STEP keeps the direction, no update
  ASSERT_TRUE(r.until_idle());
  EXPECT_EQ(r.a.cylinder, 5u);
  EXPECT_EQ(r.fdc.track(), 4);

  Rig zero;
  zero.fdc.set_track(7);
  zero.command(0x70);  // STEP-OUT with update on track 0
  ASSERT_TRUE(zero.until_idle());
  // The drive's track 0 signal decides here: the register becomes 0, not 7 - 1 = 6.
  EXPECT_EQ(zero.fdc.track(), 0);
  EXPECT_EQ(zero.a.cylinder, 0u);
}

TEST(Wd17xx, VerifyChecksTheTrackUnderTheHead) {
  Rig r;
  r.spin_up();
  r.fdc.write_data(2, r.t);
  r.command(0x1C);  // SEEK with verify and the head loaded
  ASSERT_TRUE(r.until_idle());
  // 0x10 is SEEK ERROR and 0x08 CRC ERROR in the status of a seek.
  EXPECT_EQ(r.fdc.status() & 0x18, 0);
  r.fdc.set_track(9);  // the register disagrees with the disk
  // Register and target are both 9, so the head stays on cylinder 2 and the verify finds IDs that
  // say 2.
  r.fdc.write_data(9, r.t);
  r.command(0x1C);
  ASSERT_TRUE(r.until_idle());
  EXPECT_EQ(r.fdc.status() & 0x10, 0x10);
}

TEST(Wd17xx, MultipleSectorReadGoesToTheEndOfTheTrack) {
  Rig r;
  r.spin_up();
  r.fdc.set_sector(1);
  r.command(0x90);
  std::vector<std::uint64_t> first_byte_at;
  std::vector<std::uint8_t> bytes;
  std::uint8_t last_sector = 0;
  const std::uint64_t end = r.t + ms(10000);
  std::uint64_t sector_end = 0;
  while ((r.fdc.status() & 0x01) != 0 && r.t < end) {
    r.fdc.run_to(r.t);
    if (r.fdc.datarq()) {
      // The controller advances the sector register itself, so a change of it marks the first byte
      // of a new sector. Starting from 0 makes sector 1 count too.
      if (r.fdc.sector() != last_sector) {
        last_sector = r.fdc.sector();
        first_byte_at.push_back(r.t);
        if (sector_end != 0) {
          EXPECT_GE(r.t, sector_end + ms(20));
        }
      }
      bytes.push_back(r.fdc.read_data(r.t));
      if (bytes.size() % 256 == 0) sector_end = r.t;
    }
    r.t += 50;
  }
  EXPECT_EQ(first_byte_at.size(), 16u);
  ASSERT_EQ(bytes.size(), 16u * 256);
  // Sectors count from 1, so index 8 * 256 lies at the start of sector 9.
  EXPECT_EQ(bytes[8 * 256 + 0xE7], 0x10);  // the system sector
  // After sector 16 the register moves on to 17, which no ID on the track carries. The search for
  // it is what ends the command.
  EXPECT_EQ(r.fdc.sector(), 17);
  EXPECT_EQ(r.fdc.status() & 0x10, 0x10);  // RECORD NOT FOUND
  EXPECT_TRUE(r.fdc.intrq());
}

TEST(Wd17xx, ReadAddressHandsOutTheId) {
  Rig r;
  r.spin_up();
  r.command(0xC0);
  const auto bytes = r.read_all();
  ASSERT_EQ(bytes.size(), 6u);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 0);
  // Which ID passes first depends on where the disk has turned to, so any of the 16 sectors is
  // accepted.
  EXPECT_GE(bytes[2], 1);
  EXPECT_LE(bytes[2], 16);
  EXPECT_EQ(bytes[3], 1);
  EXPECT_EQ(bytes[4], 0);
  EXPECT_EQ(bytes[5], 0);
  // READ ADDRESS copies the ID's track byte into the sector register, hence 0 and not the number
  // in bytes[2].
  EXPECT_EQ(r.fdc.sector(), 0);
}

TEST(Wd17xx, SizeCodeFiveMeans256Bytes) {
  media::DiskImage image(2, 80, 6250);
  media::TrackWriter w(image.tracks[0], media::mfm_layout);
  w.write_gap(60);
  // Only the low two bits of the size code count: 5 & 3 = 1, and 128 << 1 = 256 bytes.
  ASSERT_TRUE(w.write_id_field(0, 0, 3, 5, false));
  std::vector<std::uint8_t> data(256);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
  ASSERT_TRUE(w.write_data_field(data, 256, false, 0, 0).written);
  Rig r(false, Wd17xx::Variant::head_load, false);
  r.a.insert_disk(std::move(image));
  r.spin_up();
  r.fdc.set_sector(3);
  r.command(0x80);
  EXPECT_EQ(r.read_all(), data);
  EXPECT_EQ(r.fdc.status() & 0x1C, 0);
}

TEST(Wd17xx, WriteSectorAndItsProtection) {
  Rig r;
  r.spin_up();
  r.fdc.set_sector(5);
  r.command(0xA0);
  std::vector<std::uint8_t> data(256);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(255 - i);
  std::size_t written = 0;
  while ((r.fdc.status() & 0x01) != 0 && r.t < ms(20000)) {
    r.fdc.run_to(r.t);
    if (r.fdc.datarq() && written < data.size()) r.fdc.write_data(data[written++], r.t);
    r.t += 100;
  }
  EXPECT_EQ(written, 256u);
  // 0x5C gathers WRITE PROTECT (0x40), RECORD NOT FOUND (0x10), CRC ERROR (0x08) and LOST DATA
  // (0x04).
  EXPECT_EQ(r.fdc.status() & 0x5C, 0);
  const auto stored = media::find_sector_data(*r.a.disk, 0, 5, 256);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(std::ranges::equal(*stored, data));

  Rig p;
  p.a.set_write_protect_switch(true);
  p.spin_up();
  p.fdc.set_sector(5);
  p.command(0xA0);
  ASSERT_TRUE(p.until_idle());
  EXPECT_EQ(p.fdc.status() & 0x40, 0x40);
  EXPECT_FALSE(p.a.disk->tracks[0].modified);
}

TEST(Wd17xx, AProcessorThatStopsGetsLostData) {
  struct Case {
    std::uint8_t command;
    // How long the controller holds its request before it gives up: at 200 ms a turn, five turns
    // for READ SECTOR and two for the others.
    std::uint64_t limit_ms;
  };
  for (const Case& c : {Case{0x80, 1000}, Case{0xC0, 400}, Case{0xE0, 400}, Case{0xF0, 400}}) {
    SCOPED_TRACE(int(c.command));
    Rig r;
    r.spin_up();
    r.fdc.set_sector(1);
    r.command(c.command);
    while (!r.fdc.datarq() && r.t < ms(5000)) r.run(100);
    ASSERT_TRUE(r.fdc.datarq());
    const std::uint64_t asked = r.t;
    // Nothing is transferred after the first request. The end is bracketed by 2 ms on each side,
    // far more than the 100 T-states by which the loop may have seen DRQ late.
    r.fdc.run_to(asked + ms(c.limit_ms) - ms(2));
    EXPECT_EQ(r.fdc.status() & 0x01, 0x01);
    r.fdc.run_to(asked + ms(c.limit_ms) + ms(2));
    EXPECT_EQ(r.fdc.status() & 0x05, 0x04);
    EXPECT_TRUE(r.fdc.intrq());
    EXPECT_FALSE(r.fdc.datarq());
  }
}

// A TR-DOS track as a formatting program writes it.
std::vector<std::uint8_t> trdos_track_stream(std::uint8_t cylinder, std::uint8_t head) {
  std::vector<std::uint8_t> s(80, 0x4E);
  const auto run = [&](std::uint8_t v, int n) { s.insert(s.end(), n, v); };
  for (std::uint8_t r = 1; r <= 16; ++r) {
    run(0x00, 12);
    // In WRITE TRACK 0xF5 writes a sync mark and presets the CRC, and 0xF7 writes the two CRC
    // bytes. The stream is therefore 80 + 16 * 356 = 5776 bytes but fills 5808 on the track,
    // within its 6250.
    run(0xF5, 3);
    s.insert(s.end(), {0xFE, cylinder, head, r, 1, 0xF7});
    run(0x4E, 22);
    run(0x00, 12);
    run(0xF5, 3);
    s.push_back(0xFB);
    // The remainder by 0xF0 keeps the data below the values that WRITE TRACK takes as control
    // bytes.
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<std::uint8_t>((i * 3 + r + head * 7) % 0xF0));
    s.push_back(0xF7);
    run(0x4E, 40);
  }
  return s;
}

TEST(Wd17xx, WriteTrackLaysATrdosTrack) {
  Rig r(false, Wd17xx::Variant::head_load, false);
  r.a.insert_disk(media::DiskImage(2, 80, 6250));
  r.spin_up();
  for (std::uint8_t head = 0; head < 2; ++head) {
    r.a.select_head(head);
    r.command(0xF0);
    const auto stream = trdos_track_stream(0, head);
    std::size_t i = 0;
    while ((r.fdc.status() & 0x01) != 0 && r.t < ms(30000)) {
      r.fdc.run_to(r.t);
      // Once the stream is used up, gap bytes go on until the controller ends the track.
      if (r.fdc.datarq()) r.fdc.write_data(i < stream.size() ? stream[i++] : 0x4E, r.t);
      r.t += 20;
    }
    EXPECT_EQ(r.fdc.status() & 0x45, 0);
    const auto sectors = media::decode_track_sectors(r.a.disk->tracks[head]);
    ASSERT_EQ(sectors.size(), 16u);
    for (const auto& s : sectors) {
      EXPECT_FALSE(s.id_crc_error);
      EXPECT_FALSE(s.data_crc_error);
      EXPECT_EQ(s.head, head);
    }
  }
  const auto trd = media::write_trd(*r.a.disk, {});
  ASSERT_TRUE(trd) << trd.error().message;
  ASSERT_EQ(trd->size(), 2u * 4096);
  // 4096 skips head 0, 256 * 2 leads to sector 3, and its byte 10 is 30 + 3 + 7 = 40.
  EXPECT_EQ((*trd)[4096 + 256 * 2 + 10], static_cast<std::uint8_t>((10 * 3 + 3 + 7) % 0xF0));
}

TEST(Wd17xx, ForceInterrupt) {
  Rig r;
  r.spin_up();
  r.command(0xD8);
  EXPECT_TRUE(r.fdc.intrq());
  r.fdc.read_status(r.t);
  EXPECT_FALSE(r.fdc.intrq());

  r.command(0xD0);
  // Long enough for index pulses to pass, none of which may raise an interrupt after 0xD0.
  r.run(ms(500));
  EXPECT_FALSE(r.fdc.intrq());

  r.command(0xD4);
  const std::uint32_t count = r.a.index_count;
  while (!r.fdc.intrq() && r.t < ms(5000)) r.run(100);
  EXPECT_TRUE(r.fdc.intrq());
  EXPECT_EQ(r.a.index_count, count + 1);
  EXPECT_FALSE(r.a.index_pulse);
}

TEST(Wd17xx, ResetReportsTrackZeroEvenFarOut) {
  Rig r;
  r.a.cylinder = 150;
  // The cylinder was set directly rather than by stepping, so the signal has to be set to match.
  r.a.track0 = false;
  r.fdc.reset();
  EXPECT_EQ(r.fdc.status(), 0x04);
  // Reset steps out 100 times at most: 150 ends at 50 with TRACK 0 reported all the same, while 30
  // below reaches 0.
  EXPECT_EQ(r.a.cylinder, 50u);
  Rig near;
  for (int i = 0; i < 30; ++i) near.a.step(true);
  near.fdc.reset();
  EXPECT_EQ(near.a.cylinder, 0u);
}

TEST(Wd17xx, MsxWiringWithoutDiskEndsTypeTwoAndThreeAtOnce) {
  for (std::uint8_t command : {0x80, 0x90, 0xA0, 0xC0, 0xE0, 0xF0}) {
    Rig r(true, Wd17xx::Variant::head_load, false);
    const std::uint8_t before = r.fdc.status();
    r.command(command);
    EXPECT_TRUE(r.fdc.intrq()) << int(command);
    EXPECT_EQ(r.fdc.status(), before & 0xFE) << int(command);
    EXPECT_EQ(r.fdc.read_status(r.t) & 0x80, 0x80);
  }
}

TEST(Wd17xx, EveryCommandEnds) {
  for (bool msx : {false, true}) {
    for (unsigned command = 0; command < 0x100; command += 4) {
      // FORCE INTERRUPT has its own test.
      if ((command & 0xF0) == 0xD0) continue;
      SCOPED_TRACE(testing::Message() << msx << " " << std::hex << command);
      Rig r(msx);
      r.spin_up();
      r.fdc.set_sector(1);
      r.fdc.write_data(3, r.t);
      r.command(static_cast<std::uint8_t>(command));
      const bool writes = (command & 0xE0) == 0xA0 || command >= 0xF0;  // WRITE SECTOR, WRITE TRACK
      // The processor moves a few bytes and then stops.
      int moved = 0;
      const std::uint64_t end = r.t + ms(10000);
      while ((r.fdc.status() & 0x01) != 0 && r.t < end) {
        r.fdc.run_to(r.t);
        // 300 bytes see a 256-byte sector through, while a multiple-sector read stalls 44 bytes
        // into its second sector and has to end by LOST DATA.
        if (r.fdc.datarq() && moved < 300) {
          ++moved;
          if (writes) {
            r.fdc.write_data(0x4E, r.t);
          } else {
            r.fdc.read_data(r.t);
          }
        }
        r.t += 2000;
      }
      EXPECT_EQ(r.fdc.status() & 0x01, 0);
    }
  }
}

TEST(Wd17xx, StateRoundTripsAndUnknownEventsAreDropped) {
  Rig r;
  r.spin_up();
  r.fdc.set_sector(1);
  r.command(0x80);
  while (!r.fdc.datarq()) r.run(100);
  // One byte taken leaves the state in the middle of a transfer, with an event pending.
  r.fdc.read_data(r.t);
  sdk::StateWriter out;
  r.a.save_state(out);
  r.b.save_state(out);
  const std::size_t drives = out.bytes().size();
  r.fdc.save_state(out);
  const auto bytes = out.finish();
  ASSERT_TRUE(bytes);
  // 13 bytes of block header, then 133 bytes of fields.
  EXPECT_EQ(bytes->size() - drives, 1 + 6 + 2 + 4 + 133u);

  Rig q;
  sdk::StateReader in(*bytes);
  q.a.load_state(in);
  q.b.load_state(in);
  q.fdc.load_state(in);
  ASSERT_TRUE(in.finish());
  q.a.sanitize();
  q.b.sanitize();
  q.fdc.sanitize();
  sdk::StateWriter again;
  q.a.save_state(again);
  q.b.save_state(again);
  q.fdc.save_state(again);
  // Equal bytes also show that sanitize leaves a valid state alone.
  EXPECT_EQ(*again.finish(), *bytes);
  // The read goes on where it was.
  EXPECT_EQ(q.fdc.read_data(r.t), r.fdc.read_data(r.t));

  // A state out of range: an event kind the controller does not have, a sector length that
  // is no ID's and a state past READ ADDRESS. The block's fields lie in their listed order
  // after its name, version and length.
  std::vector<std::uint8_t> bent = *bytes;
  const std::size_t block = drives + 1 + 6 + 2 + 4;
  constexpr std::size_t state_at = 7, id_length_at = 23, sector_length_at = 27, event_count_at = 60,
                        first_event_kind_at = 69;
  bent[block + state_at] = 12;
  bent[block + id_length_at] = 6;
  bent[block + sector_length_at] = 99;
  ASSERT_GT(bent[block + event_count_at], 0);
  bent[block + first_event_kind_at] = 7;
  Rig c;
  sdk::StateReader bent_in(bent);
  c.a.load_state(bent_in);
  c.b.load_state(bent_in);
  c.fdc.load_state(bent_in);
  // Loading accepts the values out of range; mending them is left to sanitize.
  ASSERT_TRUE(bent_in.finish());
  c.fdc.sanitize();
  sdk::StateWriter mended;
  c.fdc.save_state(mended);
  const auto fields = *mended.finish();
  const std::size_t own = 1 + 6 + 2 + 4;
  EXPECT_EQ(fields[own + state_at], 0);
  // 512 agrees with the ID's size code 6: 6 & 3 = 2, and 128 << 2 = 512.
  EXPECT_EQ(sdk::load_u32_le(fields.data() + own + sector_length_at), 512u);
  EXPECT_EQ(fields[own + event_count_at], 0);
}

}  // namespace
}  // namespace plena::devices
