/*
 * Checks what the Spectrum bus adds to a plain memory access: the wait states of contended memory
 * and the paging of the uSpeech by the address read. Each test builds its own machine and drives
 * it with hand-picked T-state times, so the results rest on those times and on the paging set up
 * just before.
 */
#include "cores/spectrum/spectrum_bus.hpp"

#include <gtest/gtest.h>

#include "cores/spectrum/machine_fixture.hpp"

namespace plena::cores::spectrum {
namespace {

using test::make_machine;

TEST(SpectrumBus, ContentionOfThe48KTiming) {
  auto machine = make_machine("zx-spectrum-48k");
  SpectrumBus& bus = machine->bus;
  struct Row {
    std::uint16_t address;
    std::uint64_t t;
    std::uint32_t wait;
  };
  // The 48K waits begin at T-state 14335 and shrink as time passes: 6 at 14335, 5 at 14336, 0 at
  // 14341. They cover 128 of the 224 T-states of a line, over 192 lines, and only the slot
  // 0x4000-0x7FFF.
  for (const Row& row :
       {Row{0x4000, 14335, 6}, Row{0x4000, 14341, 0}, Row{0x8000, 14335, 0}, Row{0x4000, 14335 + 128, 0},
        Row{0x4000, 14335 + 192 * 224, 0}, Row{0x4000, 14334, 0}, Row{0x7FFF, 14336, 5}, Row{0x0000, 14335, 0}}) {
    EXPECT_EQ(bus.fetch_opcode(row.address, 0, row.t).wait, row.wait) << row.address << " " << row.t;
    EXPECT_EQ(bus.read_memory(row.address, row.t).wait, row.wait) << row.address << " " << row.t;
  }
}

TEST(SpectrumBus, InternalCyclesOnIrFollowTheSlotOfI) {
  struct Row {
    const char* machine;
    std::uint64_t length;
  };
  for (const Row& row : {Row{"zx-spectrum-48k", 12}, Row{"zx-spectrum-plus2a", 6}}) {
    SCOPED_TRACE(row.machine);
    auto machine = make_machine(row.machine);
    machine->write_memory(0x8000, 0x03, 0);  // INC BC
    auto& cpu = machine->cpu;
    cpu.pc = 0x8000;
    cpu.i = 0x40;
    // On the 48K the fetch ends at 14335, where the first internal cycle waits 6 and the second
    // none: 4 + 7 + 1 = 12. The +2A adds no wait, which leaves the plain 6.
    cpu.tstates = row.machine == std::string_view("zx-spectrum-48k") ? 14331 : 14357;
    const std::uint64_t start = cpu.tstates;
    cpu.step();
    EXPECT_EQ(cpu.tstates - start, row.length);
  }
}

TEST(SpectrumBus, UspeechPagesOnItsAddress) {
  auto machine = make_machine("zx-spectrum-48k", true);
  machine->rom_bank(0)[0x37] = 0x11;
  machine->rom_bank(0)[0x38] = 0x55;
  machine->uspeech->rom[0x38] = 0xAA;
  SpectrumBus& bus = machine->bus;
  // A word read at 0x0037: the low byte from the ROM, the high byte after the toggle.
  EXPECT_EQ(bus.read_memory(0x0037, 0).value, 0x11);
  // The toggle comes before the byte is taken, so this very read is already served by the uSpeech.
  EXPECT_EQ(bus.read_memory(0x0038, 3).value, 0xAA);
  EXPECT_TRUE(machine->uspeech->paged);
  EXPECT_EQ(bus.read_memory(0x0838, 6).value, 0xAA);
  EXPECT_EQ(bus.read_memory(0x1000, 9).value, 0x00);
  EXPECT_EQ(bus.read_memory(0x2000, 12).value, 0xFF);
  EXPECT_EQ(bus.read_memory(0x0038, 15).value, 0x55);
  EXPECT_FALSE(machine->uspeech->paged);
}

TEST(SpectrumBus, NoUspeechUnderRamAtZero) {
  auto machine = make_machine("zx-spectrum-plus2a", true);
  machine->write_port(0x1FFD, 0x01, 0);
  ASSERT_TRUE(machine->page_writable[0]);
  // RAM bank 0 now lies under 0x0038, so reading it must neither toggle the paging nor hide the
  // byte written.
  machine->write_memory(0x0038, 0x77, 10);
  EXPECT_EQ(machine->bus.read_memory(0x0038, 20).value, 0x77);
  EXPECT_FALSE(machine->uspeech->paged);
}

}  // namespace
}  // namespace plena::cores::spectrum
