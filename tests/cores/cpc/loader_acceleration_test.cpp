#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "cores/cpc/loader_signatures.hpp"
#include "cores/cpc/machine_fixture.hpp"
#include "support/testdata.hpp"
#include "util/file_io.hpp"

namespace plena::cores::cpc {
namespace {

using test::make_machine;
using test::Model;

TEST(CpcLoaderSignature, TheFirmwareLoopInTheRealRoms) {
  for (const auto& [name, pc] :
       {std::pair<const char*, std::uint16_t>{"roms/cpc464.rom", 0x29E7}, {"roms/cpc6128.rom", 0x2B57}}) {
    SCOPED_TRACE(name);
    const auto path = plena::test::testdata_file(name);
    if (!path) PLENA_SKIP_ABSENT() << "test data absent: " << name;
    const auto rom = read_file(*path, 0x8000);
    ASSERT_TRUE(rom.has_value());
    const auto peek = [&](std::uint16_t address) { return address < rom->size() ? (*rom)[address] : std::uint8_t{0}; };
    const LoaderSignature* found = find_loader_signature(peek, pc);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "AMSTRAD CPC FIRMWARE");
    EXPECT_EQ(find_loader_signature(peek, pc + 1), nullptr);
  }
}

// The firmware's edge wait at 0x4000: LD A,C; ADD A,2; LD C,A; JR C; IN A,(C); XOR L;
// AND 0x80; JR NZ back. PC after the port read is 0x4008.
const std::vector<std::uint8_t> firmware_loop = {0x79, 0xC6, 0x02, 0x4F, 0x38, 0x0E, 0xED,
                                                 0x78, 0xAD, 0xE6, 0x80, 0x20, 0xF3};
// INC E; RET Z; IN A,(C); AND 0x80; CP D; JP Z,0x4100 at 0x4100; PC after the read 0x4104.
const std::vector<std::uint8_t> abadia_loop = {0x1C, 0xC8, 0xED, 0x78, 0xE6, 0x80, 0xBA, 0xCA, 0x00, 0x41};

TEST(CpcLoaderSignature, SyntheticLoopsMatchTheirRows) {
  std::vector<std::uint8_t> memory(0x10000, 0);
  std::copy(firmware_loop.begin(), firmware_loop.end(), memory.begin() + 0x4000);
  std::copy(abadia_loop.begin(), abadia_loop.end(), memory.begin() + 0x4100);
  const auto peek = [&](std::uint16_t address) { return memory[address]; };
  EXPECT_EQ(find_loader_signature(peek, 0x4008)->name, "AMSTRAD CPC FIRMWARE");
  EXPECT_EQ(find_loader_signature(peek, 0x4104)->name, "LA ABADIA DEL CRIMEN");
  memory[0x4108] = 0x01;  // a jump elsewhere
  EXPECT_EQ(find_loader_signature(peek, 0x4104), nullptr);
}

// A 464 in the firmware loop with the tape playing: one pulse of `pulse` 3.5 MHz T-states.
std::unique_ptr<CpcMachine> waiting_machine(std::uint16_t pulse) {
  auto machine = make_machine(Model::cpc464);
  auto ram = machine->ram();
  std::copy(firmware_loop.begin(), firmware_loop.end(), ram.begin() + 0x4000);
  std::copy(abadia_loop.begin(), abadia_loop.end(), ram.begin() + 0x4100);
  machine->set_tape({media::PulsesBlock{{pulse, 3500, 3500}}});
  machine->cpu.iff1 = false;
  machine->cpu.pc = 0x4008;
  machine->cpu.bc = 0xF500 | 100;
  machine->cpu.r = 0x85;
  return machine;
}

TEST(CpcLoaderAcceleration, SkipsUpToTheCounterLimit) {
  auto machine = waiting_machine(35000);
  machine->accelerate_tape_loop(1000);
  machine->cpu.bc = 0xF500 | 248;
  machine->cpu.r = 0x8E;
  machine->accelerate_tape_loop(1000);  // the same time is no iteration
  machine->accelerate_tape_loop(1064);
  EXPECT_EQ(machine->cpu.bc & 0xFF, 248);
  machine->cpu.bc = 0xF500 | 250;
  machine->cpu.r = 0x97;
  machine->accelerate_tape_loop(1128);
  // (255 - 250) / 2 = 2 iterations at most.
  EXPECT_EQ(machine->cpu.bc & 0xFF, 254);
  EXPECT_EQ(machine->cpu.r, ((0x97 + 2 * 9) & 0x7F) | 0x80);
  EXPECT_FALSE(machine->tape_level);
}

TEST(CpcLoaderAcceleration, SkipsToTheNextEdge) {
  auto machine = waiting_machine(3500);  // an edge at 4000 T
  machine->accelerate_tape_loop(1000);
  machine->cpu.bc = 0xF500 | 102;
  machine->cpu.r = 0x8A;
  machine->accelerate_tape_loop(1064);
  // ceil((4000 - 1064) / 64) = 46 iterations reach the edge; R keeps its bit 7.
  EXPECT_EQ(machine->cpu.bc & 0xFF, 102 + 2 * 46);
  EXPECT_EQ(machine->cpu.r, ((0x8A + 5 * 46) & 0x7F) | 0x80);
  EXPECT_TRUE(machine->tape_level);
  EXPECT_TRUE(machine->loop_read_valid);
}

TEST(CpcLoaderAcceleration, AStepOtherThanTheRowsIsNotAccelerated) {
  auto machine = waiting_machine(35000);
  machine->cpu.pc = 0x4104;
  machine->cpu.de = 0x0010;
  machine->accelerate_tape_loop(1000);
  machine->cpu.de = 0x0012;
  machine->accelerate_tape_loop(1052);
  EXPECT_EQ(machine->cpu.de, 0x0012);
  machine->cpu.de = 0x0013;
  machine->accelerate_tape_loop(1104);
  EXPECT_GT(machine->cpu.de & 0xFF, 0x13);
}

TEST(CpcLoaderAcceleration, OnlyWithInterruptsDisabledAndFastLoad) {
  auto machine = waiting_machine(35000);
  machine->cpu.iff1 = true;
  machine->accelerate_tape_loop(1000);
  EXPECT_FALSE(machine->loop_read_valid);
  machine->cpu.iff1 = false;
  machine->fast_load = false;
  machine->accelerate_tape_loop(1000);
  EXPECT_FALSE(machine->loop_read_valid);
}

}  // namespace
}  // namespace plena::cores::cpc
