/*
 * Checks bus timing by setting the CPU's registers by hand, stepping once and comparing T-states.
 * The figures rest on the wait cycle that the MSX adds to an opcode fetch. A recording disk
 * interface shows when within the fetch the access arrives, and `prompts` shows which kinds of
 * cycle at 0xFF0C are counted.
 */
#include <gtest/gtest.h>

#include "cores/msx/machine_fixture.hpp"

namespace plena::cores::msx {
namespace {

using test::make_machine;
using test::RecordingDisk;

// Page 0 on the disk interface's subslot 3-3 of an NMS 8250, page 3 on 3-0.
void select_disk_page(MsxMachine& machine) {
  // The order matters: 0x82 makes the PPI's port A an output, 0xC3 puts slot 3 on pages 0 and 3,
  // and only then does a write to 0xFFFF reach slot 3's sub-slot register.
  machine.write_port(0xAB, 0x82, 0);
  machine.write_port(0xA8, 0xC3, 0);
  machine.write_memory(0xFFFF, 0x03, 0);
}

TEST(MsxBus, FetchesWaitOneCycleAndReachTheMachineOneCycleIn) {
  auto machine = make_machine("msx-nms8250");
  auto disk = std::make_unique<RecordingDisk>();
  RecordingDisk& recorder = *disk;
  machine->disk = std::move(disk);
  select_disk_page(*machine);
  machine->cpu.pc = 0x3FF8;
  const std::uint64_t t0 = machine->cpu.tstates;
  machine->step();
  // The recorder answers with a NOP: 4 T-states and the wait make 5.
  EXPECT_EQ(machine->cpu.tstates - t0, 5u);
  ASSERT_EQ(recorder.accesses.size(), 1u);
  EXPECT_EQ(recorder.accesses[0].offset, 0x3FF8);
  EXPECT_EQ(recorder.accesses[0].t, t0 + 1);
}

TEST(MsxBus, InstructionLengths) {
  PLENA_ASSEMBLE(bios, "org 0\n neg\n rlc a\n nop\n halt\n");
  auto machine = make_machine("msx-cf3000", bios);
  struct Case {
    const char* what;
    std::uint64_t length;
  };
  // A prefixed opcode is fetched in two parts and waits twice, 8 + 2 = 10. The three steps stop
  // short of the HALT.
  for (const Case& c : {Case{"ED second byte", 10}, Case{"CB second byte", 10}, Case{"NOP", 5}}) {
    const std::uint64_t t0 = machine->cpu.tstates;
    machine->step();
    EXPECT_EQ(machine->cpu.tstates - t0, c.length) << c.what;
  }
  machine->cpu.nmi_pending = true;
  std::uint64_t t0 = machine->cpu.tstates;
  machine->step();
  EXPECT_EQ(machine->cpu.tstates - t0, 12u) << "NMI";
  EXPECT_EQ(machine->cpu.pc, 0x0066);
  // Accepting the NMI cleared IFF1, so it is set again or the interrupt would be ignored.
  machine->cpu.iff1 = true;
  machine->cpu.im = 1;
  machine->cpu.int_line = true;
  t0 = machine->cpu.tstates;
  machine->cpu.step();
  EXPECT_EQ(machine->cpu.tstates - t0, 13u) << "IM 1";
  EXPECT_EQ(machine->cpu.pc, 0x0038);
}

TEST(MsxBus, CyclesAtTheInputHookCountPrompts) {
  auto machine = make_machine("msx-cf3000");
  EXPECT_EQ(machine->prompts, 0u);
  machine->cpu.pc = 0xFF0C;  // a fetch there
  machine->step();
  EXPECT_EQ(machine->prompts, 1u);
  machine->cpu.pc = 0xFF0C;  // an NMI acknowledge there
  machine->cpu.nmi_pending = true;
  machine->step();
  EXPECT_EQ(machine->prompts, 2u);
  machine->cpu.pc = 0xFF0C;  // a halt cycle there
  // A halted CPU keeps running fetch cycles, 4 + 1 T-states each, and these count too.
  machine->cpu.halted = true;
  const std::uint64_t t0 = machine->cpu.tstates;
  machine->step();
  EXPECT_EQ(machine->cpu.tstates - t0, 5u);
  EXPECT_EQ(machine->prompts, 3u);
  machine->cpu.halted = false;
  machine->cpu.pc = 0x0100;
  machine->step();
  EXPECT_EQ(machine->prompts, 3u);
}

}  // namespace
}  // namespace plena::cores::msx
