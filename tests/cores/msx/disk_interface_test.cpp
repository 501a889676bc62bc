#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "cores/msx/fdc_programs.hpp"
#include "cores/msx/machine_fixture.hpp"
#include "cores/msx/mtools_disk.hpp"
#include "media/msx_disk.hpp"
#include "support/testdata.hpp"

namespace plena::cores::msx {
namespace {

using test::make_machine;

constexpr std::uint64_t clock_hz = MsxMachine::cpu_clock;
constexpr std::size_t sector_size = 512;

media::DiskImage blank_disk() { return *media::read_msx_dsk(media::new_msx_disk(), {}); }

// A disk holding one file of `size` bytes, which lands in `content`; empty without mtools.
std::vector<std::uint8_t> disk_with_file(std::size_t size, std::vector<std::uint8_t>& content) {
  std::string text;
  for (std::size_t i = 0; i < size; ++i) text.push_back(static_cast<char>((i * 7 + i / 512) & 0xFF));
  content.assign(text.begin(), text.end());
  return test::mtools_disk({{"DATOS.BIN", text}});
}

// Where a logical sector of a 9-sector, two-sided disk lies in the raw file.
std::size_t sector_offset(std::size_t track, std::size_t side, std::size_t sector) {
  return ((track * 2 + side) * 9 + sector - 1) * sector_size;
}

// Runs until the program stores 0x55 at 0xC3FF (in RAM at page 3), or gives up.
bool run_until_done(MsxMachine& machine) {
  for (int slice = 0; slice < 400; ++slice) {
    machine.run_ticks(clock_hz / 50);
    if (machine.peek(0xC3FF) == 0x55) return true;
  }
  return false;
}

// The controller's DRQ and INTRQ lines as a loaded state sets them: no command leaves both
// up. The block's fields follow its name, version and length, the lines fourth and fifth.
void set_lines(devices::Wd17xx& fdc, bool drq, bool intrq) {
  sdk::StateWriter out;
  fdc.save_state(out);
  std::vector<std::uint8_t> block = *out.finish();
  constexpr std::size_t fields = 1 + 6 + 2 + 4;
  block[fields + 3] = intrq ? 1 : 0;
  block[fields + 4] = drq ? 1 : 0;
  sdk::StateReader in(block);
  fdc.load_state(in);
  ASSERT_TRUE(in.finish());
}

TEST(PhilipsFdc, DriveLatchChangedLineAndRequestLines) {
  PhilipsFdc one(1, clock_hz);
  one.insert_disk(0, blank_disk());
  one.write(0x3FFD, 0x81, 0);
  EXPECT_EQ(one.fdc.current_unit(), 3u);
  EXPECT_FALSE(one.drive_a.motor_on);
  EXPECT_EQ(one.read(0x3FFD, 0, 0xFF) & 0x04, 0x04);  // drive 1 does not exist

  PhilipsFdc two(2, clock_hz);
  ASSERT_TRUE(two.insert_disk(0, blank_disk()));
  EXPECT_EQ(two.peek(0x3FFD) & 0x04, 0);
  EXPECT_EQ(two.read(0x3FFD, 0, 0xFF) & 0x04, 0);
  EXPECT_EQ(two.read(0x3FFD, 0, 0xFF) & 0x04, 0x04);
  two.write(0x3FFD, 0x80, 0);
  EXPECT_EQ(two.fdc.current_unit(), 0u);
  EXPECT_TRUE(two.drive_a.motor_on);
  EXPECT_FALSE(two.drive_a.ready);
  two.fdc.run_to(devices::ms_to_tstates(clock_hz, 400));
  EXPECT_TRUE(two.drive_a.ready);
  ASSERT_TRUE(two.insert_disk(1, blank_disk()));
  two.write(0x3FFD, 0x81, 0);
  EXPECT_EQ(two.fdc.current_unit(), 1u);
  EXPECT_TRUE(two.drive_b->motor_on);
  EXPECT_EQ(two.read(0x3FFD, 0, 0xFF), 0x81 & ~0x04);
  // The side latch turns the head of every two-sided drive.
  two.write(0x3FFC, 0x01, 0);
  EXPECT_EQ(two.drive_a.head, 1u);
  EXPECT_EQ(two.read(0x3FFC, 0, 0xFF), 0x01);

  struct Lines {
    bool drq, intrq;
    std::uint8_t want;
  };
  for (const Lines& k :
       {Lines{true, true, 0x3F}, Lines{true, false, 0x7F}, Lines{false, true, 0xBF}, Lines{false, false, 0xFF}}) {
    set_lines(two.fdc, k.drq, k.intrq);
    EXPECT_EQ(two.read(0x3FFF, 0, 0xFF), k.want) << k.drq << k.intrq;
    EXPECT_EQ(two.peek(0x3FFF), k.want);
  }
  EXPECT_EQ(two.read(0x3FFE, 0, 0x12), 0xFF);

  // Reset: head 0, drive 0 selected, motors running down.
  two.reset_at(1000);
  EXPECT_EQ(two.side, 0);
  EXPECT_EQ(two.drive_a.head, 0u);
  EXPECT_EQ(two.fdc.current_unit(), 0u);
  EXPECT_FALSE(two.drive_b->motor_on);
  two.write(0x3FFD, 0x01, 1000);
  two.eject_disk(1);
  EXPECT_EQ(two.read(0x3FFD, 0, 0xFF) & 0x04, 0);
}

TEST(Tc8566Fdc, RegistersConstantsAndMotors) {
  Tc8566Fdc fdc(2, clock_hz);
  EXPECT_EQ(fdc.read(0x3FF0, 0, 0x5A), 0x5A);
  EXPECT_EQ(fdc.read(0x3FF9, 0, 0x5B), 0x5B);
  EXPECT_EQ(fdc.read(0x3FFA, 0, 0x00), 0x80);
  const std::uint8_t constants[] = {0xFC, 0xFC, 0xFF, 0x3F};
  for (std::uint16_t i = 0; i < 4; ++i) {
    EXPECT_EQ(fdc.read(0x3FFC + i, 0, 0x00), constants[i]);
    EXPECT_EQ(fdc.peek(0x3FFC + i), constants[i]);
  }
  EXPECT_EQ(fdc.peek(0x3FFA), 0xFF);
  ASSERT_TRUE(fdc.insert_disk(1, blank_disk()));
  fdc.write(0x3FF8, 0x20, 0);
  EXPECT_EQ(fdc.control0, 0x20);
  EXPECT_TRUE(fdc.drive_b->motor_on);
  EXPECT_TRUE(fdc.motor_on());
  fdc.reset_at(100);
  EXPECT_EQ(fdc.control0, 0);
  EXPECT_FALSE(fdc.drive_b->motor_on);
  EXPECT_FALSE(fdc.insert_disk(2, blank_disk()));
  Tc8566Fdc single(1, clock_hz);
  EXPECT_EQ(single.drive_count(), 1u);
  EXPECT_FALSE(single.insert_disk(1, blank_disk()));
}

// The NMS 8250's disk region fills all four pages of subslot 3-3; the TC8566AF models'
// registers answer on the disk ROM's pages with the ROM around them.
TEST(MsxDiskBus, RegistersOnEveryPageOfTheRegion) {
  auto nms = make_machine("msx-nms8250");
  ASSERT_NE(nms->philips_fdc(), nullptr);
  nms->write_port(0xAB, 0x82, 0);
  nms->write_port(0xA8, 0xFF, 0);
  nms->write_memory(0xFFFF, 0xFF, 0);
  nms->write_memory(0xBFF9, 0x23, 0);
  EXPECT_EQ(nms->read_memory(0x7FF9, 0), 0x23);
  EXPECT_EQ(nms->peek(0x3FF9), 0x23);
  nms->write_memory(0xBFF8, 0xD8, 0);  // FORCE INTERRUPT at once
  EXPECT_EQ(nms->read_memory(0xBFFF, 0), 0xBF);
  nms->read_memory(0xBFF8, 0);  // the status read clears the interrupt request
  EXPECT_EQ(nms->read_memory(0x7FFF, 0), 0xFF);
  EXPECT_EQ(nms->read_memory(0xBFF0, 0), 0xFF);

  auto phc = make_machine("msx-phc70fd2");
  ASSERT_NE(phc->tc8566_fdc(), nullptr);
  EXPECT_EQ(phc->drive_view(1).loaded, false);
  std::size_t region = 0;
  while (phc->regions[region].kind != MsxRegionKind::disk) ++region;
  std::vector<std::uint8_t> rom(0x4000);
  for (std::size_t i = 0; i < rom.size(); ++i) rom[i] = static_cast<std::uint8_t>(i * 3);
  ASSERT_TRUE(phc->load_rom(region, rom));
  phc->write_port(0xAB, 0x82, 0);
  phc->write_port(0xA8, 0xCC, 0);
  phc->write_memory(0xFFFF, 0x08, 0);  // page 1 in 3-2
  EXPECT_EQ(phc->read_memory(0x7FFC, 0), 0xFC);
  EXPECT_EQ(phc->read_memory(0x7FF0, 0), rom[0x3FF0]);
  EXPECT_EQ(phc->read_memory(0x7FFA, 0), 0x80);
}

// A WD2793 program: motor on, RESTORE, SEEK to the track, the side latch, READ SECTOR into
// 0xC000 and WRITE SECTOR of the pattern 0, 1, 2... to the next sector.
std::string philips_program(int track, int side, int sector) {
  return test::fdc_program_start(0x8C) + test::wd2793_seek(track, side) +
         fmt::format(R"(
  ld a,{0}
  ld (7FFAh),a
)",
                     sector) +
         test::wd2793_read_sector +
         fmt::format(R"(
  ld (0C300h),a
  ld a,{0}+1
  ld (7FFAh),a
  ld a,0A0h
  ld (7FF8h),a
  ld e,0
write:
  ld a,(7FFFh)
  bit 7,a
  jr nz,nowrite
  ld a,e
  ld (7FFBh),a
  inc e
  jr write
nowrite:
  bit 6,a
  jr nz,write
  ld a,(7FF8h)
  ld (0C301h),a
  ld a,55h
  ld (0C3FFh),a
stop:
  jr stop
)",
                     sector) +
         test::wd2793_done;
}

TEST(MsxDiskBus, PhilipsProgramReadsAndWritesAnMtoolsDisk) {
  std::vector<std::uint8_t> content;
  const std::vector<std::uint8_t> file = disk_with_file(16 * sector_size, content);
  if (file.empty()) PLENA_SKIP_ABSENT() << "mtools absent";
  PLENA_ASSEMBLE(bios, philips_program(1, 1, 1));
  auto machine = make_machine("msx-nms8250", bios);
  auto image = media::read_msx_dsk(file, {});
  ASSERT_TRUE(image);
  ASSERT_TRUE(machine->insert_disk(0, std::move(*image)));
  ASSERT_TRUE(run_until_done(*machine));
  EXPECT_EQ(machine->peek(0xC300), 0x00) << "read status";
  EXPECT_EQ(machine->peek(0xC301), 0x00) << "write status";
  // Track 1, side 1, sector 1 is logical sector 27; the file starts at sector 14.
  const std::size_t at = sector_offset(1, 1, 1);
  for (std::size_t i = 0; i < sector_size; ++i) {
    ASSERT_EQ(machine->peek(static_cast<std::uint16_t>(0xC000 + i)), file[at + i]) << i;
    ASSERT_EQ(file[at + i], content[at - 14 * sector_size + i]) << i;
  }
  EXPECT_TRUE(machine->drive_view(0).written);
  const auto saved = media::write_msx_dsk(*machine->disk_image(0), file);
  ASSERT_TRUE(saved);
  const std::size_t written = sector_offset(1, 1, 2);
  for (std::size_t i = 0; i < sector_size; ++i) {
    ASSERT_EQ((*saved)[written + i], static_cast<std::uint8_t>(i)) << i;
  }
  EXPECT_TRUE(std::equal(saved->begin(), saved->begin() + static_cast<std::ptrdiff_t>(written), file.begin()));
}

// A TC8566AF program: motor on, SPECIFY, RECALIBRATE and SEEK with their interrupt
// status, READ DATA ended by the terminal count after one sector, and the result bytes.
std::string tc8566_program(int track, int side, int sector) {
  return test::fdc_program_start(0x08) + test::tc8566_start +
         fmt::format(R"(
  ld a,0Fh
  call put
  ld a,{1}*4
  call put
  ld a,{0}
  call put
  call sense
  ld a,46h
  call put
  ld a,{1}*4
  call put
  ld a,{0}
  call put
  ld a,{1}
  call put
  ld a,{2}
  call put
  ld a,2
  call put
  ld a,9
  call put
  ld a,2Ah
  call put
  ld a,0FFh
  call put
)",
                     track, side, sector) +
         test::tc8566_read_sector + R"(
  ld a,55h
  ld (0C3FFh),a
stop:
  jr stop
)" + test::tc8566_routines;
}

TEST(MsxDiskBus, Tc8566ProgramReadsAnMtoolsDiskUntilTheTerminalCount) {
  std::vector<std::uint8_t> content;
  const std::vector<std::uint8_t> file = disk_with_file(16 * sector_size, content);
  if (file.empty()) PLENA_SKIP_ABSENT() << "mtools absent";
  PLENA_ASSEMBLE(bios, tc8566_program(1, 1, 3));
  auto machine = make_machine("msx-phc70fd2", bios);
  auto image = media::read_msx_dsk(file, {});
  ASSERT_TRUE(image);
  ASSERT_TRUE(machine->insert_disk(0, std::move(*image)));
  ASSERT_TRUE(run_until_done(*machine));
  const std::size_t at = sector_offset(1, 1, 3);
  for (std::size_t i = 0; i < sector_size; ++i) {
    ASSERT_EQ(machine->peek(static_cast<std::uint16_t>(0xC000 + i)), file[at + i]) << i;
  }
  // The command asked for sectors up to 9; the terminal count ends it after one, with a
  // normal termination on head 1 and the next sector's ID.
  const std::uint8_t results[] = {0x04, 0x00, 0x00, 1, 1, 4, 2};
  for (std::uint16_t i = 0; i < 7; ++i) EXPECT_EQ(machine->peek(0xC300 + i), results[i]) << i;
}

}  // namespace
}  // namespace plena::cores::msx
