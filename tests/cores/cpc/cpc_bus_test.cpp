#include <vector>

#include <gtest/gtest.h>

#include "cores/cpc/machine_fixture.hpp"

namespace plena::cores::cpc {
namespace {

using test::make_machine;
using test::Model;

// One instruction, through a single copy of the CPU's step: it is forced inline, and every
// call written out compiled the whole decoder on this bus again.
[[gnu::noinline]] void step(CpcMachine& machine) { machine.cpu.step(); }

// A machine running code placed at 0x4000.
std::unique_ptr<CpcMachine> with_code(std::vector<std::uint8_t> code) {
  auto machine = make_machine(Model::cpc6128);
  std::copy(code.begin(), code.end(), machine->ram().begin() + 0x4000);
  machine->cpu.pc = 0x4000;
  return machine;
}

TEST(CpcBus, FetchesWaitForTheMicrosecondWithoutVideo) {
  for (std::uint64_t start : {5, 8}) {
    auto machine = with_code({0x00});
    machine->cpu.tstates = start;
    machine->next_video_time = start;
    step(*machine);
    EXPECT_EQ(machine->cpu.tstates, 12u) << start;
    EXPECT_EQ(machine->video_steps, 0u);
  }
}

TEST(CpcBus, MemoryWriteCatchesTheVideoUp) {
  // After power on the CRTC's address is 0: the steps at 4, 8, 12 and 16 read bytes 0 to 7.
  // A write to one of them brings the video to 17 first; a write the next steps do not read
  // lets them wait.
  struct Row {
    std::uint16_t address;
    std::uint64_t steps;
    std::uint64_t next_video_time;
  };
  for (const Row& row : {Row{0x0006, 4, 20}, Row{0x8000, 0, 4}, Row{0x0008, 0, 4}, Row{0x0806, 0, 4}}) {
    auto machine = make_machine(Model::cpc6128);
    EXPECT_EQ(machine->bus.write_memory(row.address, 0x55, 13), 3u);
    EXPECT_EQ(machine->video_steps, row.steps) << row.address;
    EXPECT_EQ(machine->next_video_time, row.next_video_time) << row.address;
    EXPECT_EQ(machine->ram()[row.address], 0x55);
  }
}

TEST(CpcBus, OnlyPortsThatChangeThePictureCatchTheVideoUp) {
  struct Row {
    std::uint16_t port;
    std::uint8_t value;
    std::uint64_t steps;
  };
  // Seen at 18: an ink, a mode or a CRTC register needs the steps at 4 to 16 drawn first; a
  // pen selection, the PPI and the ROM select do not.
  for (const Row& row : {Row{0x7F00, 0x4B, 4}, Row{0x7F00, 0x8D, 4}, Row{0xBC00, 0x01, 4}, Row{0xBD00, 0x28, 4},
                         Row{0x7F00, 0x01, 0}, Row{0xF400, 0x0E, 0}, Row{0xF600, 0xC0, 0}, Row{0xDF00, 0x07, 0}}) {
    auto machine = make_machine(Model::cpc6128);
    EXPECT_EQ(machine->bus.write_port(row.port, row.value, 13), 2u);
    EXPECT_EQ(machine->video_steps, row.steps) << std::hex << row.port << " " << int{row.value};
  }
}

TEST(CpcBus, InterruptAcknowledge) {
  auto machine = make_machine(Model::cpc6128);
  const auto ack = machine->bus.acknowledge_interrupt(0, 0);
  EXPECT_EQ(ack.wait, 2u);
  EXPECT_EQ(ack.value, 0xFF);
  EXPECT_EQ(machine->next_video_time, 8u);

  auto running = with_code({0x00});
  running->cpu.sp = 0x8000;
  running->cpu.im = 1;
  running->cpu.iff1 = running->cpu.iff2 = true;
  running->cpu.int_line = true;
  running->gate_array.interrupt_pending = true;
  running->gate_array.line_counter = 40;
  step(*running);
  EXPECT_EQ(running->cpu.tstates, 19u);
  EXPECT_EQ(running->cpu.pc, 0x38);
  EXPECT_EQ(running->ram()[0x7FFE], 0x00);
  EXPECT_EQ(running->ram()[0x7FFF], 0x40);
  EXPECT_FALSE(running->gate_array.interrupt_pending);
  EXPECT_EQ(running->gate_array.line_counter, 8);
  running->gate_array.line_counter = 20;
  running->bus.acknowledge_interrupt(0, 0);
  EXPECT_EQ(running->gate_array.line_counter, 20);
}

TEST(CpcBus, PortCyclesSeenAtTheirDeviceTime) {
  auto machine = make_machine(Model::cpc6128);
  const auto read = machine->bus.read_port(0xFB7E, 8);
  EXPECT_EQ(read.wait, 3u);  // ends at 8 + 3 + 4 = 15
  EXPECT_EQ(machine->fdc->last_access_at, 14u);
  EXPECT_EQ(machine->bus.write_port(0xFB7F, 0x08, 8), 3u);
  EXPECT_EQ(machine->fdc->last_access_at, 12u);
}

TEST(CpcBus, InstructionLengthsInMicroseconds) {
  struct Row {
    std::vector<std::uint8_t> code;
    std::uint64_t next_start;
  };
  // NOP; IN A,(0xFF) with A = 0xFF; OUT (C),A with BC = 0xFFFF: no device answers.
  const std::vector<Row> rows = {{{0x00, 0x00}, 4}, {{0xDB, 0xFF, 0x00}, 12}, {{0xED, 0x79, 0x00}, 16}};
  for (const Row& row : rows) {
    auto machine = with_code(row.code);
    machine->cpu.af = 0xFF00;
    machine->cpu.bc = 0xFFFF;
    step(*machine);
    step(*machine);
    EXPECT_EQ(machine->cpu.tstates - 4, row.next_start) << int{row.code[0]};
  }
}

TEST(CpcBus, Im2ReadsItsVectorFromTheAsicPageWhenMapped) {
  auto machine = make_machine(Model::plus6128);
  machine->asic.unlocked = true;
  machine->write_port(0x7F00, 0xB8, 0);
  // The raster acknowledge gives (IVR & 0xF8) | 6 with IVR 1 after power-on.
  machine->asic.page[0x0006] = 0x34;
  machine->asic.page[0x0007] = 0x12;
  machine->cpu.i = 0x40;
  machine->cpu.im = 2;
  machine->cpu.sp = 0xC000;
  machine->cpu.iff1 = true;
  machine->cpu.int_line = true;
  machine->gate_array.interrupt_pending = true;
  step(*machine);
  EXPECT_EQ(machine->cpu.pc, 0x1234);
}

}  // namespace
}  // namespace plena::cores::cpc
