/*
 * Drives a uPD765 floppy controller byte by byte, as a Spectrum +3 processor would, and checks its
 * result bytes, its timing and the tracks it leaves on the disk. Most tests go through the Plus3
 * fixture, whose clock t moves with the polls and transfers; two of them talk to an
 * Upd765Interface directly with times of their own. The usual order is motor on, SPECIFY, an
 * optional seek closed by SENSE INTERRUPT STATUS, then a command, its execution bytes and its
 * results. The result bytes have to be drained before the next command can be sent. The static
 * assertions at the top check at compile time that register bit types cannot be mixed.
 */
#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "devices/upd765_interface.hpp"
#include "media/dsk.hpp"

namespace plena::devices {
namespace {

constexpr std::uint64_t plus3_clock = 3546900;

// The conversion drops the fraction: 6 ms is 3546900 * 6 / 1000 = 21281.4, which the tests expect
// as 21281. Sums of converted times can therefore differ by a T-state from the conversion of the
// sum.
std::uint64_t ms(std::uint64_t milliseconds) { return ms_to_tstates(plus3_clock, milliseconds); }

std::vector<std::uint8_t> spectrum_disk_file() {
  media::NewDiskFormat f;
  // These bytes open sector 1 of track 0. ReadTrackStartsAtTheIndex recognises that sector by 0x28
  // at offset 2 and 0x52 at offset 9, so a change here must be made there too.
  f.boot_data = {0x00, 0x00, 0x28, 0x09, 0x02, 0x01, 0x03, 0x02, 0x2A, 0x52};
  return *media::new_formatted_disk(f);
}

media::DiskImage spectrum_disk() { return *media::read_dsk(spectrum_disk_file(), {false, true}); }

// Each register's bits are a type of their own: a bit of one cannot be set in another, nor
// a number in any of them.
template <class Register, class Bit>
concept settable = requires(Register r, Bit bit) {
  // A missing overload makes the concept false instead of stopping the build, which is what lets
  // the assertions below check that something does not compile.
  r.set(bit);
};
// The positive case keeps the negated ones meaningful: if set() were renamed, they would all still
// hold, and this line would fail.
static_assert(settable<RegisterBits<Upd765::St1>, Upd765::St1>);
static_assert(!settable<RegisterBits<Upd765::St0>, Upd765::St1>);
static_assert(!settable<RegisterBits<Upd765::MainStatus>, Upd765::St0>);
static_assert(!settable<RegisterBits<Upd765::St2>, int>);
static_assert(!std::is_assignable_v<RegisterBits<Upd765::St0>&, RegisterBits<Upd765::St3>>);
static_assert(!std::is_assignable_v<RegisterBits<Upd765::St0>&, std::uint8_t>);

// The processor's side of the +3 wiring: polls the main status, moves bytes, and keeps the
// machine's T-state count.
struct Plus3 {
  Upd765Interface fdi{Upd765Interface::Config{plus3_clock, 1, 40, 1, 40, false}};
  std::uint64_t t = 0;
  // A reference into this object's own fdi, so fdi must stay declared above it. A copied Plus3
  // would refer to the controller of the original, so pass the fixture by reference.
  Upd765& fdc = fdi.fdc;

  explicit Plus3(bool with_disk = true) {
    if (with_disk) fdi.drive_a.insert_disk(spectrum_disk());
  }
  void wait(std::uint64_t tstates) {
    t += tstates;
    fdc.run_to(t);
  }
  void motor_on() {
    fdi.set_motor(true, t);
    // Half a second for the drive to become ready. Without the motor a seek ends as not ready, as
    // SeekOnADriveThatIsNotReady shows.
    wait(ms(500));
  }
  // Waits (up to `limit` T-states) until the main status shows the wanted RQM and DIO.
  bool poll(std::uint8_t want, std::uint64_t limit = ms(3000)) {
    // The top two status bits are RQM (0x80) and DIO (0x40): 0x80 means the controller wants a
    // byte, 0xC0 that it offers one. When the status already matches, t stays put; otherwise time
    // advances in steps of 64 T-states, and after a failure t has moved past the whole limit.
    for (std::uint64_t waited = 0; waited <= limit; waited += 64) {
      fdc.run_to(t);
      if ((fdc.main_status.bits & 0xC0) == want) return true;
      t += 64;
    }
    return false;
  }
  void out(std::uint8_t value) {
    // A fatal assertion leaves just this function, so after a failure the calling test carries on
    // with its next byte.
    ASSERT_TRUE(poll(0x80)) << "controller never asked for a byte";
    fdc.write_data(value, t);
    t += 40;
  }
  std::uint8_t in() {
    // ASSERT_TRUE cannot be used in a function that returns a value, so a timeout is recorded and
    // the read still takes place.
    EXPECT_TRUE(poll(0xC0)) << "controller never offered a byte";
    const std::uint8_t v = fdc.read_data(t);
    t += 40;
    return v;
  }
  void command(std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) out(b);
  }
  std::vector<std::uint8_t> results(std::size_t n) {
    std::vector<std::uint8_t> r;
    for (std::size_t i = 0; i < n; ++i) r.push_back(in());
    return r;
  }
  // Execution-phase bytes to the processor until the result phase (or `limit` bytes).
  std::vector<std::uint8_t> read_execution(std::size_t limit = 100000) {
    std::vector<std::uint8_t> data;
    // The result phase also shows 0xC0, so the phase is what tells data from results. It is tested
    // before the read, which leaves the first result byte for results().
    while (data.size() < limit && poll(0xC0) && fdc.state == Upd765::Phase::execution)
      data.push_back(fdc.read_data(t)), t += 40;
    return data;
  }
  void write_execution(const std::vector<std::uint8_t>& bytes) {
    for (std::uint8_t b : bytes) {
      // Returns early when the controller has left the execution phase. In the result phase DIO is
      // set, so the poll first runs through its whole limit of emulated time.
      if (!poll(0x80) || fdc.state != Upd765::Phase::execution) return;
      fdc.write_data(b, t);
      t += 40;
    }
  }
  // Step rate 6 ms, head unload 480 ms, head load 4 ms, non-DMA mode. The waits in seek_to() rely
  // on this step rate.
  void specify() { command({0x03, 0xDF, 0x03}); }
  std::vector<std::uint8_t> sense_interrupt() {
    out(0x08);
    // With no interrupt pending the opcode is treated as an invalid command, which has one result
    // byte instead of two. Asking for two would leave the second poll to time out.
    return fdc.command == Upd765::Command::sense_interrupt_status ? results(2) : results(1);
  }
};

TEST(Upd765, AfterResetSenseInterruptIsInvalid) {
  Plus3 p;
  p.out(0x08);
  // 0x80 in ST0 is the code for an invalid command.
  EXPECT_EQ(p.in(), 0x80);
  EXPECT_EQ(p.fdc.main_status.bits & 0xD0, 0x80);  // back in the command phase
}

TEST(Upd765, SpecifyDoublesTheTimesOfAFourMegahertzController) {
  Plus3 p;
  p.specify();
  // From 0xDF, the high digit gives (16 - 13) * 2 = 6 ms and the low digit 15 * 16 * 2 = 480 ms.
  // From 0x03, the upper seven bits give 1 * 2 * 2 = 4 ms and bit 0 selects non-DMA mode.
  EXPECT_EQ(p.fdc.stp_rate, 6u);
  EXPECT_EQ(p.fdc.hut_time, 480u);
  EXPECT_EQ(p.fdc.hld_time, 4u);
  EXPECT_TRUE(p.fdc.non_dma);
  EXPECT_EQ(ms(6), 21281u);
  p.command({0x03, 0x00, 0x00});
  // Zero fields stand for long times, not for no delay.
  EXPECT_EQ(p.fdc.hut_time, 256u);
  EXPECT_EQ(p.fdc.hld_time, 512u);
  EXPECT_FALSE(p.fdc.non_dma);
}

TEST(Upd765, SeekStepsAtTheStepRateAndReportsItsEnd) {
  Plus3 p;
  p.motor_on();
  p.specify();
  FloppyDrive& d = p.fdi.drive_a;
  p.command({0x0F, 0x00, 0x05});
  // out() adds 40 after handing over the byte, so this is the moment the last parameter arrived,
  // from which the steps are timed.
  const std::uint64_t start = p.t - 40;
  // The first step comes at once with the last parameter. Steps 2 to 5 follow at one to four step
  // times, and the seek ends one further step time later, at 5 * 21281.
  EXPECT_EQ(d.cylinder, 1u);
  EXPECT_EQ(p.fdc.main_status.bits & 0x01, 0x01);
  for (std::uint32_t step = 1; step < 5; ++step) {
    p.fdc.run_to(start + step * 21281 - 1);
    EXPECT_EQ(d.cylinder, step);
    p.fdc.run_to(start + step * 21281);
    EXPECT_EQ(d.cylinder, step + 1);
  }
  p.fdc.run_to(start + 5 * 21281 - 1);
  EXPECT_EQ(p.fdc.main_status.bits & 0x01, 0x01);
  p.fdc.run_to(start + 5 * 21281);
  EXPECT_EQ(p.fdc.main_status.bits & 0x01, 0x00);
  p.t = start + 5 * 21281;
  EXPECT_EQ(p.sense_interrupt(), (std::vector<std::uint8_t>{0x20, 5}));
  EXPECT_EQ(p.fdc.seek[0], Upd765::SeekState::idle);
}

TEST(Upd765, SeekOnADriveThatIsNotReady) {
  Plus3 p;
  p.specify();
  p.command({0x0F, 0x00, 0x05});
  EXPECT_EQ(p.fdc.seek[0], Upd765::SeekState::ended_not_ready);
  EXPECT_EQ(p.fdi.drive_a.cylinder, 0u);
  const auto r = p.sense_interrupt();
  // 0xE8 is interrupt code 11 (0xC0), seek end (0x20) and not ready (0x08).
  EXPECT_EQ(r[0] & 0xE8, 0xE8);
}

TEST(Upd765, RecalibrateGivesUpAfterSeventySevenSteps) {
  Upd765Interface fdi{Upd765Interface::Config{plus3_clock, 2, 80, 1, 40, false}};
  FloppyDrive& d = fdi.drive_a;
  d.insert_disk(media::DiskImage(2, 80, 6250));
  // Puts the head on cylinder 80, so that 77 steps outward cannot reach track 0: 80 - 77 = 3.
  for (int i = 0; i < 80; ++i) d.step(true);
  ASSERT_EQ(d.cylinder, 80u);
  Plus3 p(false);
  (void)p;
  fdi.set_motor(true, 0);
  fdi.fdc.run_to(ms(500));
  std::uint64_t t = ms(500);
  fdi.fdc.write_data(0x07, t);
  fdi.fdc.write_data(0x00, t);
  // No SPECIFY was sent, so the step rate is the reset value of 16 ms. Eighty step times leave
  // room for the 77 steps and the end of the command.
  fdi.fdc.run_to(t + ms(16) * 80);
  EXPECT_EQ(d.cylinder, 3u);
  EXPECT_EQ(fdi.fdc.seek[0], Upd765::SeekState::ended_check);
  t += ms(16) * 80;
  fdi.fdc.write_data(0x08, t);
  // 0x70 is abnormal termination (0x40), seek end (0x20) and equipment check (0x10).
  EXPECT_EQ(fdi.fdc.read_data(t), 0x70);  // SE and EC
  EXPECT_EQ(fdi.fdc.read_data(t), 0);
  // From cylinder 3 the next recalibration finds track 0.
  fdi.fdc.write_data(0x07, t);
  fdi.fdc.write_data(0x00, t);
  fdi.fdc.run_to(t + ms(16) * 10);
  EXPECT_EQ(d.cylinder, 0u);
  EXPECT_EQ(fdi.fdc.seek[0], Upd765::SeekState::ended);
}

TEST(Upd765, TwoUnitsSeekInTurn) {
  Upd765Interface fdi{Upd765Interface::Config{plus3_clock, 1, 40, 1, 40, true}};
  fdi.drive_a.insert_disk(spectrum_disk());
  fdi.drive_b->insert_disk(spectrum_disk());
  fdi.set_motor(true, 0);
  const std::uint64_t t = ms(500);
  FloppyDrive& a = fdi.drive_a;
  FloppyDrive& b = *fdi.drive_b;
  for (std::uint8_t byte : {0x03, 0xDF, 0x03, 0x0F, 0x00, 0x03}) fdi.fdc.write_data(byte, t);
  EXPECT_EQ(a.cylinder, 1u);
  // Unit 1 starts half a step time later; from then on each takes its step in turn.
  for (std::uint8_t byte : {0x0F, 0x01, 0x03}) fdi.fdc.write_data(byte, t + ms(3));
  EXPECT_EQ(b.cylinder, 1u);
  const std::pair<std::uint64_t, std::pair<std::uint32_t, std::uint32_t>> expected[] = {
      {t + ms(6), {2, 1}}, {t + ms(3) + ms(6), {2, 2}}, {t + ms(6) * 2, {3, 2}}, {t + ms(3) + ms(6) * 2, {3, 3}}};
  // Unit 0 steps at 0, 6 and 12 ms and unit 1 at 3, 9 and 15 ms after t. Their seeks end one step
  // time after the last step, so both are over by 24 ms.
  for (const auto& [at, cylinders] : expected) {
    fdi.fdc.run_to(at);
    EXPECT_EQ(a.cylinder, cylinders.first) << at;
    EXPECT_EQ(b.cylinder, cylinders.second) << at;
  }
  fdi.fdc.run_to(t + ms(6) * 4);
  EXPECT_EQ(fdi.fdc.main_status.bits & 0x03, 0);
  EXPECT_EQ(fdi.fdc.seek[0], Upd765::SeekState::ended);
  EXPECT_EQ(fdi.fdc.seek[1], Upd765::SeekState::ended);
}

std::vector<std::uint8_t> pattern(std::size_t n, std::uint8_t seed) {
  std::vector<std::uint8_t> v(n);
  // The product wraps at 256. Seed 7 gives 7, 38, 69 and so on, and as 31 is odd the values repeat
  // after 256 bytes, so a 512-byte sector holds the same run twice.
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 31 + seed);
  return v;
}

void seek_to(Plus3& p, std::uint8_t cylinder) {
  p.command({0x0F, 0x00, cylinder});
  // Long enough for a seek that starts at cylinder 0 with the 6 ms rate: cylinder 5 gets 42 ms and
  // needs 30. The motor must be running and specify() must have been called.
  p.wait(ms(6) * (cylinder + 2));
  // Collects the seek-end interrupt, so that it is not still pending for the commands that follow.
  p.sense_interrupt();
}

TEST(Upd765, FormatWriteAndReadBack) {
  Plus3 p;
  p.motor_on();
  p.specify();
  seek_to(p, 2);
  // FORMAT TRACK: N 2, 9 sectors, GPL 0x2A, filler 0xE5; IDs 2 0 (1..9) 2.
  p.command({0x4D, 0x00, 0x02, 0x09, 0x2A, 0xE5});
  // The sector numbers sent are 0x41 to 0x49, which the later commands in this test address as
  // 0x42 and 0x43.
  for (std::uint8_t r = 1; r <= 9; ++r) p.write_execution({2, 0, static_cast<std::uint8_t>(r + 0x40), 2});
  auto result = p.results(7);
  EXPECT_EQ(result[0] & 0xC0, 0x00) << int(result[0]);
  const auto sectors = media::decode_track_sectors(p.fdi.drive_a.disk->tracks[2]);
  ASSERT_EQ(sectors.size(), 9u);
  for (const auto& s : sectors) {
    EXPECT_FALSE(s.id_crc_error || s.data_crc_error);
    EXPECT_EQ(s.sector, s.sector >= 0x41 && s.sector <= 0x49 ? s.sector : 0);
  }

  const auto data = pattern(512, 7);
  p.command({0x45, 0x00, 2, 0, 0x43, 2, 0x43, 0x2A, 0xFF});
  p.write_execution(data);
  result = p.results(7);
  // No terminal count arrives, so the command runs past its last sector: abnormal termination
  // (0x40) with end of cylinder (0x80). The ID has moved on to sector 1 of cylinder 3. A
  // successful transfer looks like this throughout these tests unless it is stopped by terminal
  // count.
  EXPECT_EQ(result, (std::vector<std::uint8_t>{0x40, 0x80, 0x00, 3, 0, 1, 2}));

  p.command({0x46, 0x00, 2, 0, 0x43, 2, 0x43, 0x2A, 0xFF});
  EXPECT_EQ(p.read_execution(), data);
  result = p.results(7);
  EXPECT_EQ(result, (std::vector<std::uint8_t>{0x40, 0x80, 0x00, 3, 0, 1, 2}));

  // Two sectors in one command.
  p.command({0x46, 0x00, 2, 0, 0x42, 2, 0x43, 0x2A, 0xFF});
  const auto two = p.read_execution();
  ASSERT_EQ(two.size(), 1024u);
  // Sector 0x43 comes second, at offset 512; sector 0x42 before it still holds the format filler
  // 0xE5.
  EXPECT_TRUE(std::equal(data.begin(), data.end(), two.begin() + 512));
  EXPECT_EQ(two[0], 0xE5);
  p.results(7);
}

TEST(Upd765, ShortRecordsPassTheRestThroughTheCrc) {
  Plus3 p;
  p.motor_on();
  p.specify();
  seek_to(p, 1);
  p.command({0x4D, 0x00, 0x00, 0x04, 0x10, 0x33});
  for (std::uint8_t r = 1; r <= 4; ++r) p.write_execution({1, 0, r, 0});
  p.results(7);
  p.command({0x46, 0x00, 1, 0, 1, 0, 2, 0x10, 0x40});
  const auto data = p.read_execution();
  // Sectors with N 0 are 128 bytes long, but the data length parameter 0x40 hands over 64 of each.
  // The 128 bytes here are therefore two sectors of 64, not one whole sector.
  EXPECT_EQ(data, std::vector<std::uint8_t>(128, 0x33));
  const auto result = p.results(7);
  EXPECT_EQ(result[1] & 0x20, 0);  // no data error
  // End of cylinder alone, as after other reads that run to their last sector.
  EXPECT_EQ(result[1], 0x80);
}

TEST(Upd765, DeletedDataSetsTheControlMarkAndSkipWithSk) {
  Plus3 p;
  p.motor_on();
  p.specify();
  // WRITE DELETED DATA on sector 2 of track 0.
  p.command({0x49, 0x00, 0, 0, 2, 2, 2, 0x2A, 0xFF});
  p.write_execution(pattern(512, 1));
  EXPECT_EQ(p.results(7)[0] & 0xC0, 0x40);
  // READ DATA of sectors 2-3 without SK: sector 2 is handed out and the command ends with CM.
  p.command({0x46, 0x00, 0, 0, 2, 2, 3, 0x2A, 0xFF});
  EXPECT_EQ(p.read_execution().size(), 512u);
  auto result = p.results(7);
  // Bit 0x40 of ST2 is the control mark: the sector's data mark was of the other kind than the
  // command reads.
  EXPECT_EQ(result[2] & 0x40, 0x40);
  EXPECT_EQ(result[0] & 0xC0, 0x40);
  EXPECT_EQ(result[5], 2);
  // With SK the deleted sector is passed over: sector 3 comes out.
  p.command({0x66, 0x00, 0, 0, 2, 2, 3, 0x2A, 0xFF});
  const auto data = p.read_execution();
  EXPECT_EQ(data.size(), 512u);
  EXPECT_EQ(data, std::vector<std::uint8_t>(512, 0xE5));
  result = p.results(7);
  EXPECT_EQ(result[2] & 0x40, 0x40);
  // READ DELETED DATA reads the deleted one as its own kind.
  p.command({0x4C, 0x00, 0, 0, 2, 2, 2, 0x2A, 0xFF});
  EXPECT_EQ(p.read_execution(), pattern(512, 1));
  EXPECT_EQ(p.results(7)[2] & 0x40, 0);
}

TEST(Upd765, WriteProtectedDiskRefusesWrites) {
  Plus3 p;
  p.fdi.drive_a.set_write_protect_switch(true);
  p.motor_on();
  p.command({0x45, 0x04, 7, 1, 5, 2, 9, 0x2A, 0xFF});
  // The 0x04 in the unit byte selects head 1 and returns in ST0 as 0x44. ST1 is not writable
  // (0x02), and the ID is the one sent, unchanged, since no sector was handled.
  EXPECT_EQ(p.results(7), (std::vector<std::uint8_t>{0x44, 0x02, 0x00, 7, 1, 5, 2}));
  p.command({0x4D, 0x00, 0x02, 0x09, 0x2A, 0xE5});
  EXPECT_EQ(p.results(7)[1], 0x02);
  EXPECT_FALSE(p.fdi.drive_a.disk->tracks[0].modified);
}

TEST(Upd765, ReadIdOfAnUnformattedTrackEndsAfterTwoIndexPasses) {
  Plus3 p(false);
  p.fdi.drive_a.insert_disk(media::DiskImage(1, 40, 6250));
  p.motor_on();
  p.specify();
  p.out(0x4A);
  p.out(0x00);
  // The search starts once the 4 ms head load time has passed since the last command byte.
  const std::uint64_t loaded_at = p.t - 40 + ms(4);
  ASSERT_TRUE(p.poll(0xC0));
  // The first index pulse comes somewhere within one 200 ms revolution and the second a revolution
  // later, so the wait lies between 200 and 400 ms. The extra 5 ms is slack.
  EXPECT_LE(p.t, loaded_at + ms(405));
  EXPECT_GE(p.t, loaded_at + ms(200));
  const auto result = p.results(7);
  EXPECT_EQ(result[0], 0x40);
  // Missing address mark (0x01) together with no data (0x04).
  EXPECT_EQ(result[1], 0x05);

  // On a formatted track the ID under the head comes back.
  p.fdi.drive_a.eject();
  p.fdi.drive_a.insert_disk(spectrum_disk());
  p.command({0x4A, 0x00});
  const auto id = p.results(7);
  EXPECT_EQ(id[0], 0x00);
  EXPECT_EQ(id[3], 0);
  EXPECT_GE(id[5], 1);
  EXPECT_LE(id[5], 9);
  EXPECT_EQ(id[6], 2);
}

TEST(Upd765, AProcessorThatStopsReadingGetsAnOverrun) {
  Plus3 p;
  p.motor_on();
  p.specify();
  p.command({0x46, 0x00, 0, 0, 1, 2, 1, 0x2A, 0xFF});
  ASSERT_TRUE(p.poll(0xC0));
  p.fdc.read_data(p.t);
  const std::uint64_t started = p.t;
  // After one byte has been read the processor stays silent. The controller keeps the execution
  // phase open for about 400 ms before it gives up with the overrun bit (0x10) in ST1.
  p.fdc.run_to(started + ms(399));
  EXPECT_EQ(p.fdc.state, Upd765::Phase::execution);
  p.fdc.run_to(started + ms(401));
  EXPECT_EQ(p.fdc.state, Upd765::Phase::result);
  p.t = started + ms(401);
  const auto result = p.results(7);
  EXPECT_EQ(result[0] & 0xC0, 0x40);
  EXPECT_EQ(result[1] & 0x10, 0x10);
}

TEST(Upd765, FormatWithNoSectorsEndsAtTheFirstIdByte) {
  Plus3 p;
  p.motor_on();
  p.specify();
  p.command({0x4D, 0x00, 0x02, 0x00, 0x2A, 0xE5});
  p.write_execution({0});
  EXPECT_EQ(p.fdc.state, Upd765::Phase::result);
  p.results(7);
  // The track is still written although no sector was asked for: the sectors it held before are
  // gone.
  EXPECT_TRUE(media::decode_track_sectors(p.fdi.drive_a.disk->tracks[0]).empty());
}

TEST(Upd765, ReadTrackStartsAtTheIndex) {
  Plus3 p;
  p.motor_on();
  p.specify();
  for (int attempt = 0; attempt < 3; ++attempt) {
    p.fdi.drive_a.update_track(3);  // somewhere else on the track
    p.command({0x42, 0x00, 0, 0, 1, 2, 3, 0x2A, 0xFF});
    const auto data = p.read_execution();
    // Three sectors, as set by the last-sector parameter 3. Wherever the head was, reading waits
    // for the index, so the order is the same on each attempt.
    ASSERT_EQ(data.size(), 3u * 512);
    // The first sector on the track is sector 1, whose first bytes describe the disk format.
    EXPECT_EQ(data[2], 0x28);
    EXPECT_EQ(data[9], 0x52);
    const auto result = p.results(7);
    EXPECT_EQ(result[0] & 0xC0, 0x00);
    EXPECT_EQ(result[5], 4);
  }
}

TEST(Upd765, ScanEqualFindsTheMatchingSector) {
  Plus3 p;
  p.motor_on();
  p.specify();
  // Puts the pattern into sector 4 first; sectors 2 and 3 keep other contents.
  p.command({0x45, 0x00, 0, 0, 4, 2, 4, 0x2A, 0xFF});
  p.write_execution(pattern(512, 9));
  p.results(7);
  p.command({0x51, 0x00, 0, 0, 2, 2, 9, 0x2A, 1});
  const auto target = pattern(512, 9);
  // Each pass offers one sector's worth of bytes to compare, for sectors 2, 3 and 4. The bound of
  // four ends the loop even if no sector matches.
  for (int i = 0; i < 4 && p.fdc.state == Upd765::Phase::execution; ++i) p.write_execution(target);
  const auto result = p.results(7);
  // Sector 4 hit; the sectors before it did not satisfy the scan.
  EXPECT_EQ(result[2] & 0x0C, 0x0C);
  EXPECT_EQ(result[0] & 0xC0, 0x00);
  EXPECT_EQ(result[5], 5);
}

TEST(Upd765, TerminalCountEndsTheTransfer) {
  Plus3 p;
  p.motor_on();
  p.specify();
  p.command({0x46, 0x00, 0, 0, 1, 2, 9, 0x2A, 0xFF});
  // The limit stops the reading after sector 1 while the command, told to go up to sector 9, is
  // still in its execution phase.
  EXPECT_EQ(p.read_execution(512).size(), 512u);
  p.fdc.terminal_count(p.t);
  EXPECT_EQ(p.fdc.state, Upd765::Phase::result);
  const auto result = p.results(7);
  EXPECT_EQ(result[0] & 0xC0, 0x00);
  EXPECT_EQ(result[5], 2);    // the sector after the one read
  p.fdc.terminal_count(p.t);  // outside the execution phase nothing happens
  EXPECT_EQ(p.fdc.state, Upd765::Phase::command);
}

TEST(Upd765, EveryCommandEnds) {
  const std::uint8_t opcodes[] = {0x06, 0x0C, 0x02, 0x07, 0x0F, 0x05, 0x09, 0x0D, 0x11,
                                  0x19, 0x1D, 0x0A, 0x08, 0x03, 0x04, 0x10, 0x00, 0x1F};
  for (std::uint8_t opcode : opcodes) {
    for (std::uint8_t flags : {0x00, 0x20, 0x80, 0xA0, 0xE0}) {
      for (std::uint8_t eot : {0, 1, 255}) {
        SCOPED_TRACE(testing::Message() << std::hex << int(opcode | flags) << " eot " << int(eot));
        // A new controller and disk for each of the 18 * 5 * 3 = 270 combinations, so nothing
        // carries over from one command to the next.
        Plus3 p;
        p.motor_on();
        p.specify();
        const std::uint64_t deadline = p.t + ms(10000);
        p.out(static_cast<std::uint8_t>(opcode | flags));
        // Parameters, then whatever the command asks for or offers until it is done.
        while (p.t < deadline &&
               (p.fdc.state != Upd765::Phase::command || p.fdc.cycle != 0 || (p.fdc.main_status.bits & 0x1F) != 0)) {
          p.fdc.run_to(p.t);
          // The loop goes on until the controller is back in the command phase with no parameters
          // outstanding and the low five status bits clear. Those are the busy flag and the seek
          // flags of the four units, so a seek has to finish as well.
          const std::uint8_t ms_bits = p.fdc.main_status.bits & 0xC0;
          if (p.fdc.state == Upd765::Phase::command && ms_bits == 0x80) {
            const std::uint32_t i = p.fdc.cycle;
            // cycle counts the parameters here: 1 is the unit, 2 the cylinder, 4 the sector, 6 the
            // last sector, and the others get 2. Commands with fewer parameters leave this branch
            // sooner.
            p.fdc.write_data(i == 1 ? 0x00 : i == 6 ? eot : i == 2 ? 0 : i == 4 ? 1 : 2, p.t);
          } else if (ms_bits == 0xC0) {
            p.fdc.read_data(p.t);
          } else if (ms_bits == 0x80) {
            p.fdc.write_data(0x5A, p.t);
          }
          p.t += 200;
        }
        EXPECT_LT(p.t, deadline);
        EXPECT_EQ(p.fdc.state, Upd765::Phase::command);
      }
    }
  }
}

TEST(Upd765, StateRoundTripsAndABadOneResets) {
  Plus3 p;
  p.motor_on();
  p.specify();
  p.command({0x46, 0x00, 0, 0, 1, 2, 1, 0x2A, 0xFF});
  ASSERT_TRUE(p.poll(0xC0));
  // One byte is taken so that the state is saved in the middle of a transfer, with the execution
  // phase under way.
  p.fdc.read_data(p.t);
  sdk::StateWriter out;
  p.fdc.save_state(out);
  const auto bytes = out.finish();
  ASSERT_TRUE(bytes);
  const std::size_t header = 1 + 6 + 2 + 4;
  // Pins the size of the saved state: 13 + 237 = 250 bytes. Adding or removing a saved field has
  // to be matched here.
  EXPECT_EQ(bytes->size(), header + 237);

  Plus3 q;
  sdk::StateReader in(*bytes);
  q.fdc.load_state(in);
  ASSERT_TRUE(in.finish());
  // A valid state must come through sanitize() untouched, which the comparison of the two saved
  // copies checks.
  q.fdi.sanitize();
  sdk::StateWriter again;
  q.fdc.save_state(again);
  EXPECT_EQ(*again.finish(), *bytes);

  // A result phase of a 7-byte command cannot have 8 bytes left.
  q.fdc.state = Upd765::Phase::result;
  q.fdc.cycle = 8;
  q.fdi.sanitize();
  EXPECT_EQ(q.fdc.state, Upd765::Phase::command);
  EXPECT_EQ(q.fdc.main_status.bits, 0x80);
  EXPECT_EQ(q.fdc.events.count, 0);
  q.fdc.events.slots[5].kind = static_cast<Upd765::Event>(4);
  q.fdi.sanitize();
  // specify() sets 6; 16 is the step rate of a controller that has been reset.
  EXPECT_EQ(q.fdc.stp_rate, 16u);
}

TEST(Upd765, AWrittenTrackSurvivesTheDskWriter) {
  const auto file = spectrum_disk_file();
  Plus3 p;
  p.motor_on();
  p.specify();
  seek_to(p, 5);
  p.command({0x45, 0x00, 5, 0, 3, 2, 3, 0x2A, 0xFF});
  p.write_execution(pattern(512, 3));
  p.results(7);
  // The original file is handed to the writer along with the disk, and the comparison below
  // expects the untouched tracks to match it byte for byte.
  const auto saved = media::write_dsk(*p.fdi.drive_a.disk, file);
  ASSERT_TRUE(saved);
  const auto image = media::read_dsk(*saved, {});
  ASSERT_TRUE(image);
  const auto sector = media::find_sector_data(*image, 5, 3, 512);
  ASSERT_TRUE(sector);
  EXPECT_TRUE(std::ranges::equal(*sector, pattern(512, 3)));
  // Every other track block is the stored one.
  const std::size_t block = 4864;
  for (std::size_t t = 0; t < 40; ++t) {
    if (t == 5) continue;
    EXPECT_TRUE(std::equal(file.begin() + 256 + t * block, file.begin() + 256 + (t + 1) * block,
                           saved->begin() + 256 + t * block))
        << t;
  }
}

// A copy taken while a sector is being written holds the sector as it was; once the
// command ends, the copy holds the whole new sector and the drive asks to be saved again.
TEST(Upd765, ACopyTakenMidWriteHoldsNoHalfSector) {
  const auto file = spectrum_disk_file();
  Plus3 p;
  p.motor_on();
  p.specify();
  seek_to(p, 5);
  const auto before = media::find_sector_data(*p.fdi.drive_a.disk, 5, 3, 512);
  ASSERT_TRUE(before);
  const std::vector<std::uint8_t> old_sector(before->begin(), before->end());
  p.command({0x45, 0x00, 5, 0, 3, 2, 3, 0x2A, 0xFF});
  auto data = pattern(512, 3);
  // Stops after 200 of the 512 bytes, which leaves the write command waiting for the rest.
  p.write_execution(std::vector<std::uint8_t>(data.begin(), data.begin() + 200));
  ASSERT_EQ(p.fdc.state, Upd765::Phase::execution);
  EXPECT_TRUE(p.fdi.drive_a.writing());

  const auto sector_of = [&](const media::DiskImage& disk) {
    const auto saved = media::write_dsk(disk, file);
    EXPECT_TRUE(saved);
    const auto image = media::read_dsk(*saved, {});
    EXPECT_TRUE(image);
    const auto sector = media::find_sector_data(*image, 5, 3, 512);
    EXPECT_TRUE(sector);
    return std::vector<std::uint8_t>(sector->begin(), sector->end());
  };
  // Saving takes no emulated time: t does not move, so the write can continue afterwards without
  // an overrun.
  EXPECT_EQ(sector_of(p.fdi.drive_a.settled_disk()), old_sector);
  p.fdi.drive_a.modified = false;  // what a save in between does

  p.write_execution(std::vector<std::uint8_t>(data.begin() + 200, data.end()));
  p.results(7);
  EXPECT_FALSE(p.fdi.drive_a.writing());
  // The flag was cleared in mid-write, so it can be set here just because finishing the sector
  // raised it again. Otherwise the new sector would be missed by the next save.
  EXPECT_TRUE(p.fdi.drive_a.modified);
  EXPECT_EQ(sector_of(p.fdi.drive_a.settled_disk()), data);
}

}  // namespace
}  // namespace plena::devices
