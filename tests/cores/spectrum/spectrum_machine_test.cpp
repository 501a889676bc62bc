/*
 * Checks the Spectrum machine below the core interface: paging by port writes on each family of
 * models, what reset and power-on keep, and how writes and frames fall in time. Most tests write a
 * paging port and then read the resulting page tables, through ram_bank_at or the machine's own
 * fields. Port writes add up within a machine, so their order matters, and tests that loop over
 * rows build a new machine for each one.
 */
#include <gtest/gtest.h>

#include "cores/spectrum/machine_fixture.hpp"

namespace plena::cores::spectrum {
namespace {

using test::make_machine;
using test::ram_bank_at;

TEST(SpectrumMachine, PagesPerScheme) {
  struct Row {
    const char* machine;
    std::uint16_t port;
    std::uint8_t value;
    // RAM bank seen in each 16 KB slot, or -1 where the slot shows no RAM, be it ROM or, on the
    // 16K, nothing at all.
    std::array<int, 4> banks;
    std::uint32_t screen;
  };
  // On the 128K, 0x0B is bank 3 in the top slot plus bit 3, which moves the screen to bank 7. On
  // the +2A, bit 0 of 0x1FFD turns all four slots into RAM and bits 1-2 choose among four layouts,
  // while the same bit on the Scorpion replaces only slot 0.
  const std::vector<Row> rows = {
      {"zx-spectrum-48k", 0x7FFD, 0x07, {-1, 0, 1, 2}, 0},   {"zx-spectrum-16k", 0x7FFD, 0x07, {-1, 0, -1, -1}, 0},
      {"zx-spectrum-128k", 0x7FFD, 0x0B, {-1, 5, 2, 3}, 7},  {"zx-spectrum-plus2a", 0x7FFD, 0x04, {-1, 5, 2, 4}, 5},
      {"zx-spectrum-plus2a", 0x1FFD, 0x01, {0, 1, 2, 3}, 5}, {"zx-spectrum-plus2a", 0x1FFD, 0x03, {4, 5, 6, 7}, 5},
      {"zx-spectrum-plus2a", 0x1FFD, 0x05, {4, 5, 6, 3}, 5}, {"zx-spectrum-plus2a", 0x1FFD, 0x07, {4, 7, 6, 3}, 5},
      {"scorpion-zs256", 0x1FFD, 0x01, {0, 5, 2, 0}, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.machine) + " " + std::to_string(row.value));
    auto machine = make_machine(row.machine);
    machine->write_port(row.port, row.value, 0);
    for (unsigned slot = 0; slot < 4; ++slot) {
      EXPECT_EQ(ram_bank_at(*machine, slot), row.banks[slot]) << slot;
    }
    EXPECT_EQ(machine->screen_offset, machine->ram_offset + row.screen * 0x4000);
  }
}

TEST(SpectrumMachine, ScorpionHighBankAndRomChoice) {
  auto machine = make_machine("scorpion-zs256");
  machine->write_port(0x1FFD, 0x10, 0);
  machine->write_port(0x7FFD, 0x07, 0);
  // Bit 4 of 0x1FFD adds 8 to the bank chosen through 0x7FFD: 7 + 8 = 15.
  EXPECT_EQ(ram_bank_at(*machine, 3), 15);
  machine->write_port(0x1FFD, 0x02, 0);
  EXPECT_EQ(machine->paged_basic_rom(), 2u);
  // The ROM number is 2 but its bytes start at 3 * 0x4000, so the number cannot be used as a page
  // offset.
  EXPECT_EQ(machine->page_offset[0], 3u * 0x4000);
}

TEST(SpectrumMachine, Plus3RomNumberAndContention) {
  auto machine = make_machine("zx-spectrum-plus2a");
  machine->write_port(0x1FFD, 0x04, 0);
  machine->write_port(0x7FFD, 0x10, 0);
  // The number joins two ports: bit 2 of 0x1FFD counts 2 and bit 4 of 0x7FFD counts 1.
  EXPECT_EQ(machine->paged_basic_rom(), 3u);
  machine->write_port(0x1FFD, 0x07, 0);
  // With RAM in all four slots there is no ROM to name, so the result is empty.
  EXPECT_FALSE(machine->paged_basic_rom().has_value());
  EXPECT_TRUE(machine->page_writable[0]);
  EXPECT_TRUE(machine->page_contended[0]);   // bank 4
  EXPECT_TRUE(machine->page_contended[2]);   // bank 6
  EXPECT_FALSE(machine->page_contended[3]);  // bank 3
}

// The lock bit of port 0x7FFD holds that port on both machines; on the +2A/+3 it also holds
// port 0x1FFD, while the Scorpion's 48 ROM goes on paging its service ROM through 0x1FFD.
TEST(SpectrumMachine, LockBitHoldsThePortsOfItsMachine) {
  struct Row {
    const char* machine;
    bool second_port_locked;
  };
  for (const Row& row :
       {Row{"zx-spectrum-plus2a", true}, Row{"zx-spectrum-plus3", true}, Row{"scorpion-zs256", false}}) {
    SCOPED_TRACE(row.machine);
    auto machine = make_machine(row.machine);
    // 0x30 is the lock bit 0x20 together with the ROM bit 0x10, so the write that sets the lock
    // still selects ROM 1.
    machine->write_port(0x7FFD, 0x30, 0);
    machine->write_port(0x7FFD, 0x07, 0);
    EXPECT_EQ(machine->paging, 0x30);
    EXPECT_EQ(ram_bank_at(*machine, 3), 0);
    machine->write_port(0x1FFD, 0x02, 0);
    EXPECT_EQ(machine->paging2, row.second_port_locked ? 0 : 2);
    EXPECT_EQ(machine->paged_basic_rom(), row.second_port_locked ? 1u : 2u);
    machine->write_port(0x1FFD, 0x00, 0);
    EXPECT_EQ(machine->paged_basic_rom(), 1u);
    // Reset is the way out of the lock: the same write that was ignored above now pages bank 7.
    machine->reset();
    machine->write_port(0x7FFD, 0x07, 0);
    EXPECT_EQ(ram_bank_at(*machine, 3), 7);
  }
}

TEST(SpectrumMachine, WritesBeyondThe16KAreLost) {
  auto machine = make_machine("zx-spectrum-16k");
  machine->write_memory(0x8000, 0x12, 0);
  machine->write_memory(0xC000, 0x34, 0);
  // Slots without RAM read as 0xFF, and so does the blank ROM, which must not take the write
  // either.
  EXPECT_EQ(machine->peek(0x8000), 0xFF);
  EXPECT_EQ(machine->peek(0xC000), 0xFF);
  machine->write_memory(0x0000, 0x56, 0);
  EXPECT_EQ(machine->peek(0x0000), 0xFF);
}

TEST(SpectrumMachine, ResetKeepsRamAndPowerOnClearsIt) {
  auto machine = make_machine("zx-spectrum-128k");
  machine->write_port(0x7FFD, 0x03, 0);
  machine->write_memory(0xC000, 0x99, 0);
  machine->cpu.pc = 0x1234;
  machine->reset();
  EXPECT_EQ(machine->cpu.pc, 0);
  EXPECT_EQ(machine->paging, 0);
  // Reset has paged bank 3 out of the top slot, so the bank is read directly and not through
  // 0xC000.
  EXPECT_EQ(machine->ram_bank(3)[0], 0x99);
  machine->power_on();
  EXPECT_EQ(machine->ram_bank(3)[0], 0x00);
}

TEST(SpectrumMachine, ScreenWriteLandsWhenItsChunkIsNotYetDrawn) {
  // The chunk of the first screen byte (picture x 48, y 48) is drawn at 14336.
  const std::uint32_t k = 48 * 44 + 6;
  for (std::uint64_t t = 14320; t < 14342; ++t) {
    // A chunk already drawn keeps its pixels, so each write time needs a machine with an undrawn
    // frame.
    auto machine = make_machine("zx-spectrum-48k");
    machine->ram_bank(0)[6144] = 0x38;  // black ink on white paper
    const std::uint64_t chunk = machine->ula.chunk_time(k);
    ASSERT_EQ(chunk, 14336u);
    const std::uint32_t wait = machine->write_memory(0x4000, 0xFF, t);
    machine->ula.end_frame();
    // The byte lands 3 T-states after any wait and must do so within 4 of the chunk's start. At
    // 14334 there is no wait and 14337 is in time; at 14335 a wait of 6 moves it to 14344, too
    // late, and the paper colour stays.
    const bool shows = t + wait + 3 < chunk + 4;
    EXPECT_EQ(machine->ula.pixels[48 * 352 + 48], shows ? 0x000000u : 0xC0C0C0u) << t;
  }
}

TEST(SpectrumMachine, FrameStepEndsTheFrame) {
  auto machine = make_machine("zx-spectrum-48k");
  // DI; JR -2 in RAM, entered from the blank ROM's RST 38 chain.
  machine->write_memory(0x8000, 0xF3, 0);
  machine->write_memory(0x8001, 0x18, 0);
  machine->write_memory(0x8002, 0xFE, 0);
  machine->cpu.pc = 0x8000;
  // JR -2 jumps to itself, so only the end of the frame can stop the step. The clock then counts
  // from the new frame start and keeps just the few T-states by which the last instruction ran
  // over.
  machine->step(machine->frame_length());
  EXPECT_EQ(machine->frame, 1u);
  EXPECT_EQ(machine->frame_start, 69888u);
  EXPECT_LT(machine->cpu.tstates, 20u);
}

}  // namespace
}  // namespace plena::cores::spectrum
