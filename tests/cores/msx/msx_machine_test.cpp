/*
 * Runs whole MSX machines on tiny assembled BIOSes and checks frame timing, audio, reset, repair
 * after a state load, and the guards on drives and cartridge slots. Tests build a machine from a
 * shipped configuration, move it on with run_frame, run_ticks or step, and then read its public
 * fields. The three share one CPU cycle count, so a partial run_ticks is finished by the next
 * run_frame.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "cores/msx/machine_fixture.hpp"

namespace plena::cores::msx {
namespace {

using test::make_machine;
using test::RecordingDisk;

// A BIOS that sets the PPI, maps RAM into pages 2 and 3 and idles, touching no sound.
constexpr const char* quiet_bios = R"(
  org 0
  di
  ld a, 0x82
  out (0xAB), a
  ld a, 0x50
  out (0xA8), a
  ld sp, 0xF000
  ld hl, 0xC000
  ld (hl), 0x5A
loop:
  inc (hl)
  jr loop
)";

TEST(MsxMachine, FramesEndAtTheVideoChipsBoundary) {
  PLENA_ASSEMBLE(bios, quiet_bios);
  struct Case {
    const char* id;
    // 59736 is 262 lines of 228 CPU cycles and 71364 is 313 lines of 228.
    std::uint64_t cycles;
    std::size_t fewest;
  };
  for (const Case& c : {Case{"msx-cf3000", 59736, 735}, Case{"msx-vg8020", 71364, 879}}) {
    SCOPED_TRACE(c.id);
    auto machine = make_machine(c.id, bios);
    for (std::uint64_t f = 1; f <= 5; ++f) {
      machine->run_frame();
      EXPECT_EQ(machine->frame, f);
      // Exact multiples, so an instruction that overshoots the boundary must not push later frames
      // along.
      EXPECT_EQ(machine->frame_start, f * c.cycles);
      EXPECT_GE(machine->audio().size(), c.fewest);
      // A frame does not last a whole number of samples, so its count may be one higher.
      EXPECT_LE(machine->audio().size(), c.fewest + 1);
      EXPECT_TRUE(std::all_of(machine->audio().begin(), machine->audio().end(), [](std::int16_t s) { return s == 0; }));
    }
  }
}

TEST(MsxMachine, TheBiosRunsFromRom) {
  PLENA_ASSEMBLE(bios, quiet_bios);
  auto machine = make_machine("msx-cf3000", bios);
  machine->run_frame();
  EXPECT_EQ(machine->ppi.control, 0x82);
  EXPECT_EQ(machine->current[2].kind, MsxPageKind::ram);
  EXPECT_EQ(machine->current[3].kind, MsxPageKind::ram);
  // The loop increments this byte about 2386 times in the frame, some 82 past a multiple of 256,
  // so it cannot have wrapped back to 0x5A.
  EXPECT_NE(machine->peek(0xC000), 0x5A);
}

TEST(MsxMachine, ClickIsALevelStepAtTheWritesTime) {
  PLENA_ASSEMBLE(bios, R"(
  org 0
  ld a, 0x82
  out (0xAB), a
  ld b, 0
wait:
  djnz wait
  ld a, 0x0F
  out (0xAB), a
  halt
)");
  auto machine = make_machine("msx-cf3000", bios);
  // The DJNZ loop takes 256 turns of 14 cycles, so cycle 1000 falls inside it, before the click
  // bit is set.
  machine->run_ticks(1000);
  EXPECT_EQ(machine->level_sampler.level(), 0);
  std::uint64_t before = 0;
  // Stepping by instruction leaves in "before" the cycle at which the OUT that raised the click
  // began.
  while (!machine->click) {
    before = machine->cpu.tstates;
    machine->step();
  }
  EXPECT_EQ(machine->level_sampler.level(), 6000);
  // OUT (n),A: the fetch with its wait (5) and the operand (3), then the port cycle, which
  // the machine sees one T-state in.
  EXPECT_EQ(machine->level_sampler.last_t(), before + 9);
  machine->run_frame();
  const auto samples = machine->audio();
  EXPECT_EQ(samples.front(), 0);
  EXPECT_EQ(samples.back(), 6000);
}

TEST(MsxMachine, ResetKeepsTheFramesSamples) {
  PLENA_ASSEMBLE(bios, quiet_bios);
  auto machine = make_machine("msx-cf3000", bios);
  machine->run_frame();
  // Stops 30000 cycles into the second frame. If reset dropped that part's samples, the remaining
  // 29736 cycles would give only about 366 instead of 735.
  machine->run_ticks(30000);
  machine->reset();
  EXPECT_EQ(machine->cpu.pc, 0);
  machine->run_frame();
  EXPECT_GE(machine->audio().size(), 735u);
  EXPECT_EQ(machine->frame, 2u);
  EXPECT_EQ(machine->frame_start, 2u * 59736);
}

TEST(MsxMachine, RunTicks) {
  PLENA_ASSEMBLE(bios, "org 0\n ld hl, 0x1234\n nop\n");
  auto machine = make_machine("msx-cf3000", bios);
  machine->run_ticks(0);
  EXPECT_EQ(machine->cpu.tstates, 0u);
  // Instructions are not split: asking for one cycle runs the whole LD.
  machine->run_ticks(1);
  EXPECT_EQ(machine->cpu.tstates, 11u);  // LD HL,nn: 10 and the fetch's wait
  EXPECT_EQ(machine->cpu.hl, 0x1234);
  machine->run_ticks(59736);
  EXPECT_EQ(machine->frame, 1u);
}

TEST(MsxMachine, AfterLoadRestartsAStaleFrame) {
  auto machine = make_machine("msx-cf3000");
  machine->cpu.tstates = 500000;
  // One cycle past the largest gap that is kept, 142728, which is two frames of 71364.
  machine->frame_start = 500000 - 142729;
  machine->mapper = {0xFF, 0xFF, 0xFF, 0xFF};
  machine->ppi.control = 0x12;
  machine->rows_read = 0xFFFF;
  machine->after_load();
  EXPECT_EQ(machine->frame_start, 500000u);
  // Bit 7, the mode-set flag, is put back: 0x12 becomes 0x92. rows_read is cut to the keyboard's
  // 11 rows.
  EXPECT_EQ(machine->ppi.control, 0x92);
  EXPECT_EQ(machine->rows_read, 0x7FF);
  machine->frame_start = 500000 - 142728;
  machine->after_load();
  EXPECT_EQ(machine->frame_start, 500000u - 142728);
}

TEST(MsxMachine, DriveOperationsStayInsideTheInterface) {
  EXPECT_FALSE(make_machine("msx-cf3000")->insert_disk(0, media::DiskImage{}));
  auto machine = make_machine("msx-nms8250");
  auto disk = std::make_unique<RecordingDisk>(1);
  // Taken before the move: the machine then owns the object, but its address stays the same.
  RecordingDisk& recorder = *disk;
  machine->disk = std::move(disk);
  machine->eject_disk(1);
  // This model has one drive, so a call for drive 1 must not reach the interface.
  EXPECT_TRUE(recorder.ejected.empty());
  EXPECT_FALSE(machine->insert_disk(1, media::DiskImage{}));
  machine->eject_disk(0);
  EXPECT_EQ(recorder.ejected, std::vector<std::uint64_t>{0});
}

TEST(MsxMachine, CartridgeSlots) {
  auto machine = make_machine("msx-cf3000");
  const auto missing = machine->load_cartridge(2, std::vector<std::uint8_t>(0x4000), media::MsxRomIdentity{});
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "la maquina no tiene esa ranura de cartucho");
  MsxConfig one_slot = test::shipped_config("msx-cf3000");
  // An index within the array is refused as well when the configuration marks its slot as absent.
  one_slot.cartridge_slots[1].present = 0;
  MsxMachine single(one_slot);
  EXPECT_EQ(single.load_cartridge(1, std::vector<std::uint8_t>(0x4000), {}).error(),
            "la maquina no tiene esa ranura de cartucho");
  EXPECT_EQ(machine->load_cartridge(0, {}, {}).error(), "el cartucho esta vacio");
  EXPECT_TRUE(machine->load_cartridge(0, std::vector<std::uint8_t>(0x4000), {0, 0x4000, false, false}).has_value());
  EXPECT_TRUE(machine->cartridges[0].has_image());
}

}  // namespace
}  // namespace plena::cores::msx
