/*
 * Checks the two ways saved state enters a machine: a snapshot applied with apply_snapshot, and
 * members overwritten directly and then repaired by after_load. The snapshot tests start from one
 * helper image and change a few fields, so each expectation traces back to a value set in the test
 * or in the helper. Both paths have to bring out-of-range values into what the hardware model can
 * hold, and a refused snapshot must leave the machine as it was.
 */
#include <vector>

#include <gtest/gtest.h>

#include "cores/cpc/machine_fixture.hpp"
#include "cores/cpc/tape_record.hpp"

namespace plena::cores::cpc {
namespace {

using test::make_machine;
using test::Model;

// The values are picked to be recognisable afterwards: 0x5A differs from the markers the tests put
// in RAM, 0x4000 from the initial program counter of 0, and 0xFF in register 4 is wider than the 7
// bits that register keeps.
media::CpcSnapshot snapshot_of(std::size_t ram_size) {
  media::CpcSnapshot snapshot;
  snapshot.ram.assign(ram_size, 0x5A);
  snapshot.registers.pc = 0x4000;
  snapshot.ga_palette.fill(11);
  snapshot.ga_config = 0x01;
  snapshot.ppi_control = 0x82;
  snapshot.crtc_registers[0] = 63;
  snapshot.crtc_registers[4] = 0xFF;
  return snapshot;
}

// 0x20000 bytes are 128 KB, twice what a 464 has. The size has to be checked before anything is
// copied: a partial load would turn the 0x11 marker into 0x5A or move the program counter.
TEST(CpcSnapshot, MoreRamThanTheMachineChangesNothing) {
  auto machine = make_machine(Model::cpc464);
  machine->ram()[5] = 0x11;
  const auto before = machine->memory;
  const auto applied = machine->apply_snapshot(snapshot_of(0x20000));
  ASSERT_FALSE(applied.has_value());
  EXPECT_EQ(applied.error(), "el snapshot tiene mas RAM que la maquina");
  EXPECT_EQ(machine->memory, before);
  EXPECT_EQ(machine->cpu.pc, 0);
}

TEST(CpcSnapshot, SixtyFourKOnA6128KeepsTheUpperBanks) {
  auto machine = make_machine(Model::cpc6128);
  // Offset 0x18000 lies in the second 64 KB, which a snapshot of 0x10000 bytes does not reach.
  machine->ram()[0x18000] = 0x77;
  auto snapshot = snapshot_of(0x10000);
  snapshot.ram_config = 0xC6;
  snapshot.ga_line_counter = 0x2A;
  ASSERT_TRUE(machine->apply_snapshot(snapshot).has_value());
  EXPECT_EQ(machine->ram()[0x18000], 0x77);
  EXPECT_EQ(machine->ram()[0x0000], 0x5A);
  EXPECT_EQ(machine->cpu.pc, 0x4000);
  // Only the low six bits of the RAM configuration are kept: 0xC6 & 0x3F = 6.
  EXPECT_EQ(machine->ram_config, 6);
  EXPECT_EQ(machine->gate_array.line_counter, 0x2A);
  EXPECT_EQ(machine->gate_array.mode, 1);
  EXPECT_EQ(machine->gate_array.colour[3], 0xFFFFFFu);
  EXPECT_EQ(machine->crtc.r[4], 0x7F);
  EXPECT_EQ(machine->ppi.control, 0x82);
}

TEST(CpcSnapshot, ClampsFromTheMachine) {
  auto cpc464 = make_machine(Model::cpc464, 0);
  auto snapshot = snapshot_of(0x10000);
  snapshot.ram_config = 0xC6;
  snapshot.crtc_registers[0] = 0;
  ASSERT_TRUE(cpc464->apply_snapshot(snapshot).has_value());
  // The same 0xC6 that gives 6 on a 6128 must give 0 on a 464, and a horizontal total of 0 is
  // raised to 1 on this CRTC type.
  EXPECT_EQ(cpc464->ram_config, 0);
  EXPECT_EQ(cpc464->crtc.r[0], 1);
  EXPECT_EQ(cpc464->gate_array.line_counter, 0);
}

TEST(CpcSnapshot, PlusChunkIsLoadedOnlyOnAPlus) {
  auto snapshot = snapshot_of(0x10000);
  std::vector<std::uint8_t> chunk(2296, 0);
  chunk[0x8C0] = 12;
  chunk[0x8F6] = 1;
  chunk[0x8C6] = 0xB8;
  snapshot.asic_state = chunk;
  auto plus = make_machine(Model::plus6128);
  ASSERT_TRUE(plus->apply_snapshot(snapshot).has_value());
  EXPECT_EQ(plus->asic.reg(0x2800), 12);
  EXPECT_TRUE(plus->asic_page_mapped);
  auto cpc = make_machine(Model::cpc6128);
  ASSERT_TRUE(cpc->apply_snapshot(snapshot).has_value());
  // The chunk is ignored on a plain 6128, yet the rest of the snapshot still loads without an
  // error.
  EXPECT_EQ(cpc->asic.reg(0x2800), 0);
}

TEST(CpcAfterLoad, BringsLoadedMembersIntoRange) {
  auto machine = make_machine(Model::cpc464);
  machine->set_tape({encode_tape_record(0x2C, std::vector<std::uint8_t>(10))});
  machine->tape.loaded_block = 0;
  machine->tape.loaded_phase = 9;
  machine->tape.playing = true;
  machine->cpu.tstates = 1'000'003;
  machine->next_video_time = 500;
  machine->frame_start = 2'000'000;
  machine->line = 400;
  machine->column = -90;
  machine->hsync_blank = 200;
  machine->rows_scanned = 0xFFFF;
  machine->ram_config = 0xFF;
  machine->crtc.r[9] = 0xFF;
  machine->ppi.control = 0x12;
  machine->after_load();
  EXPECT_FALSE(machine->tape.playing);
  EXPECT_EQ(machine->tape.block, 0u);
  EXPECT_EQ(machine->tape.phase, TapePhase::start);
  // A video time left behind the CPU moves to the next multiple of 4 after 1,000,003, while a
  // frame start in the future is pulled back to the CPU's own time.
  EXPECT_EQ(machine->next_video_time, 1'000'004u);
  EXPECT_EQ(machine->frame_start, 1'000'003u);
  EXPECT_EQ(machine->line, 316);
  EXPECT_EQ(machine->column, -14);
  EXPECT_EQ(machine->hsync_blank, 7);
  EXPECT_EQ(machine->rows_scanned, 0x3FF);
  EXPECT_EQ(machine->ram_config, 0x3F);
  EXPECT_EQ(machine->crtc.r[9], 0x1F);
  EXPECT_EQ(machine->ppi.control, 0x92);
  // Line 316 ends the frame at the next line advance.
  const std::uint64_t frames = machine->frame_count;
  // 130 microseconds are just over two 64-column lines, enough to pass one line end from column
  // -14.
  machine->catch_up_video(machine->next_video_time + 4 * 130);
  EXPECT_EQ(machine->frame_count, frames + 1);
}

// The times are unsigned, so a subtraction near zero would wrap to a huge value. These are already
// consistent and must come through unchanged.
TEST(CpcAfterLoad, EarlyTimesDoNotWrap) {
  auto machine = make_machine(Model::cpc464);
  machine->cpu.tstates = 2;
  machine->next_video_time = 4;
  machine->frame_start = 0;
  machine->after_load();
  EXPECT_EQ(machine->next_video_time, 4u);
  EXPECT_EQ(machine->frame_start, 0u);
}

}  // namespace
}  // namespace plena::cores::cpc
