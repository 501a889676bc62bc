// Stepping: interrupts, NMI, EI delay, HALT, the refresh register, reset states, prefixes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "cpu/sandbox_bus.hpp"
#include "cpu/z80_fixture.hpp"

namespace plena::test {
namespace {

using Z80Step = Z80Fixture;
using Kind = BusCycle::Kind;

// One row per interrupt mode and bus byte. An empty reads list means that acceptance must not read
// memory at all.
struct InterruptCase {
  const char* name;
  std::uint8_t mode;
  std::uint8_t data_bus;
  std::uint8_t i;
  std::uint64_t tstates;
  std::uint16_t target;
  std::vector<std::uint16_t> reads;  // addresses of the vector read
};

void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.name; }

class Z80Interrupt : public Z80Fixture, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(Z80Interrupt, AcceptanceTimeAndTarget) {
  const InterruptCase& c = GetParam();
  bus.memory[0x3FFF] = 0x34;
  bus.memory[0x4000] = 0x12;
  bus.memory[0xFFFF] = 0x78;
  bus.memory[0x0000] = 0x56;
  cpu.pc = 0x1234;
  cpu.sp = 0x8000;
  cpu.im = c.mode;
  cpu.i = c.i;
  cpu.iff1 = cpu.iff2 = true;
  cpu.int_line = true;
  bus.data_bus = c.data_bus;
  step(cpu);
  EXPECT_EQ(cpu.tstates, c.tstates);
  EXPECT_EQ(cpu.pc, c.target);
  EXPECT_EQ(cpu.wz, c.target);
  EXPECT_FALSE(cpu.iff1);
  EXPECT_FALSE(cpu.iff2);
  // The acknowledge cycle advances R once, as an opcode fetch does.
  EXPECT_EQ(cpu.r, 1);
  EXPECT_EQ(bus.memory[0x7FFF], 0x12);
  EXPECT_EQ(bus.memory[0x7FFE], 0x34);
  std::vector<std::uint16_t> reads;
  for (const auto& cycle : bus.cycles) {
    // The stack pushes and the acknowledge are recorded under other kinds, so what remains is the
    // vector fetch.
    if (cycle.kind == Kind::read) reads.push_back(cycle.address);
  }
  EXPECT_EQ(reads, c.reads);
}

// In mode 0 the bus byte is executed as an opcode: 0xFF is RST 0x38 and 0xEF is RST 0x28. Mode 2
// takes 19 T-states against 13 because of its two extra memory reads.
INSTANTIATE_TEST_SUITE_P(Modes, Z80Interrupt,
                         ::testing::Values(InterruptCase{"im1", 1, 0xFF, 0, 13, 0x0038, {}},
                                           InterruptCase{"im0_ff", 0, 0xFF, 0, 13, 0x0038, {}},
                                           InterruptCase{"im0_rst28", 0, 0xEF, 0, 13, 0x0028, {}},
                                           InterruptCase{"im2_page_3f", 2, 0xFF, 0x3F, 19, 0x1234, {0x3FFF, 0x4000}},
                                           InterruptCase{"im2_page_ff", 2, 0xFF, 0xFF, 19, 0x5678, {0xFFFF, 0x0000}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Z80Step, Mode0WithoutRstContinuesAtPc) {
  cpu.pc = 0x1234;
  cpu.sp = 0x8000;
  cpu.im = 0;
  cpu.iff1 = cpu.iff2 = true;
  cpu.int_line = true;
  // 0x00 is NOP, so nothing is pushed and PC stays where the program was interrupted.
  bus.data_bus = 0x00;
  step(cpu);
  EXPECT_EQ(cpu.pc, 0x1234);
  EXPECT_EQ(cpu.wz, 0x1234);
  EXPECT_EQ(cpu.sp, 0x8000);
}

TEST_F(Z80Step, NmiKeepsIff2AndTakes11TStates) {
  cpu.pc = 0x1234;
  cpu.sp = 0x8000;
  cpu.iff1 = true;
  cpu.iff2 = true;
  cpu.nmi_pending = true;
  step(cpu);
  EXPECT_EQ(cpu.tstates, 11u);
  EXPECT_EQ(cpu.pc, 0x0066);
  EXPECT_EQ(cpu.wz, 0x0066);
  EXPECT_FALSE(cpu.iff1);
  // IFF2 holds the earlier interrupt state while IFF1 is off, which is what lets RETN restore it.
  EXPECT_TRUE(cpu.iff2);
  EXPECT_FALSE(cpu.nmi_pending);
  EXPECT_EQ(bus.memory[0x7FFF], 0x12);
  EXPECT_EQ(bus.memory[0x7FFE], 0x34);
}

// With the interrupt line held, the step index at which the CPU accepts it.
int steps_until_interrupt(Z80Fixture& fx, std::initializer_list<std::uint8_t> code) {
  fx.load(0x0000, code);
  fx.cpu.sp = 0x8000;
  fx.cpu.im = 1;
  fx.cpu.int_line = true;
  // Eight steps are enough for the programs used here. The rest of memory is zero, which is NOP,
  // so PC cannot walk as far as 0x0038 and reaching it means the interrupt was taken.
  for (int k = 1; k <= 8; ++k) {
    step(fx.cpu);
    if (fx.cpu.pc == 0x0038) return k;
  }
  return -1;
}

TEST_F(Z80Step, EiDelaysTheInterruptByOneInstruction) {
  EXPECT_EQ(steps_until_interrupt(*this, {0xFB, 0x00, 0x00}), 3);  // EI, NOP, accepted
}

TEST_F(Z80Step, EiRunKeepsInterruptsOffUntilItsEnd) {
  EXPECT_EQ(steps_until_interrupt(*this, {0xFB, 0xFB, 0x00, 0x00}), 4);  // EI, EI, NOP, accepted
}

TEST_F(Z80Step, NmiIsAcceptedRightAfterEi) {
  load(0x0000, {0xFB, 0x00});
  cpu.sp = 0x8000;
  step(cpu);
  // The one-instruction delay after EI applies to the maskable interrupt only, so the NOP does not
  // run first.
  cpu.nmi_pending = true;
  step(cpu);
  EXPECT_EQ(cpu.pc, 0x0066);
}

TEST_F(Z80Step, PrefixedInstructionCompletesBeforeAnInterrupt) {
  load(0x0000, {0xDD, 0x21, 0x34, 0x12});  // LD IX,0x1234
  cpu.sp = 0x8000;
  // Runs the DD prefix alone. Both requests are then raised in the middle of the instruction, and
  // the next step still has to finish the load.
  step(cpu);
  cpu.nmi_pending = true;
  cpu.iff1 = true;
  cpu.int_line = true;
  step(cpu);
  EXPECT_EQ(cpu.ix, 0x1234);
  EXPECT_EQ(cpu.pc, 0x0004);
  // With both requests waiting the NMI wins: PC is 0x0066 and not 0x0038.
  step(cpu);
  EXPECT_EQ(cpu.pc, 0x0066);
}

TEST_F(Z80Step, InterruptAfterLdAIClearsParity) {
  load(0x0000, {0xED, 0x57, 0xED, 0x57, 0x00});  // LD A,I; LD A,I; NOP
  cpu.sp = 0x8000;
  cpu.im = 1;
  cpu.iff1 = cpu.iff2 = true;
  instruction();
  EXPECT_EQ(f() & 0x04, 0x04);
  cpu.int_line = true;
  step(cpu);
  EXPECT_EQ(cpu.pc, 0x0038);
  EXPECT_EQ(f() & 0x04, 0x00);

  // After any other instruction P/V is left alone.
  cpu.pc = 0x0002;
  cpu.int_line = false;
  cpu.iff1 = cpu.iff2 = true;
  instruction();
  instruction();  // NOP
  cpu.int_line = true;
  step(cpu);
  EXPECT_EQ(cpu.pc, 0x0038);
  EXPECT_EQ(f() & 0x04, 0x04);
}

TEST_F(Z80Step, HaltedCpuSpendsHaltCyclesAndWakesAfterTheHalt) {
  load(0x0000, {0x76});
  cpu.sp = 0x8000;
  cpu.im = 1;
  cpu.iff1 = cpu.iff2 = true;
  step(cpu);
  EXPECT_TRUE(cpu.halted);
  EXPECT_EQ(cpu.pc, 0x0001);
  for (int k = 0; k < 3; ++k) step(cpu);
  // HALT itself takes 4 T-states and each idle step another 4, so 4 + 3 * 4 = 16. R advances in
  // the idle steps as well.
  EXPECT_EQ(cpu.tstates, 16u);
  EXPECT_EQ(cpu.r, 4);
  EXPECT_EQ(cpu.pc, 0x0001);
  cpu.int_line = true;
  step(cpu);
  EXPECT_FALSE(cpu.halted);
  EXPECT_EQ(cpu.pc, 0x0038);
  // The pushed return address is 0x0001, so the program resumes after the HALT and does not halt
  // again.
  EXPECT_EQ(bus.memory[0x7FFE], 0x01);
  EXPECT_EQ(bus.memory[0x7FFF], 0x00);
}

TEST_F(Z80Step, HaltAfterPrefixHalts) {
  load(0x0000, {0xDD, 0x76});
  instruction();
  EXPECT_TRUE(cpu.halted);
  // DD has no effect on HALT beyond its own fetch, so PC ends after both bytes.
  EXPECT_EQ(cpu.pc, 0x0002);
}

// Only the low seven bits count: 0x7F goes to 0x00 and 0xFF to 0x80, with bit 7 staying as it was
// loaded.
TEST_F(Z80Step, RefreshRegisterKeepsBit7) {
  load(0x0000, {0x00, 0x00});
  cpu.r = 0x7F;
  step(cpu);
  EXPECT_EQ(cpu.r, 0x00);
  cpu.r = 0xFF;
  step(cpu);
  EXPECT_EQ(cpu.r, 0x80);
}

TEST_F(Z80Step, RefreshCountsOpcodeFetchesOnly) {
  load(0x0000, {0xDD, 0x21, 0x00, 0x00, 0xDD, 0xCB, 0x00, 0x06, 0xED, 0x5F});
  instruction();  // LD IX,nn: two fetches
  EXPECT_EQ(cpu.r, 2);
  instruction();  // RLC (IX+0): DD and CB fetched, op byte read as data
  EXPECT_EQ(cpu.r, 4);
  instruction();  // LD A,R reads R after both of its fetches
  EXPECT_EQ(cpu.r, 6);
  EXPECT_EQ(a(), 6);
}

// A reset restarts execution but leaves BC, the clock and the interrupt line alone. Power-on also
// sets the registers to 0xFFFF, zeroes the clock and drops the line.
TEST_F(Z80Step, ResetKeepsRegistersAndTime) {
  load(0x0000, {0x00});
  step(cpu);
  cpu.bc = 0x1234;
  cpu.im = 2;
  cpu.iff1 = true;
  cpu.int_line = true;
  cpu.reset();
  EXPECT_EQ(cpu.bc, 0x1234);
  EXPECT_EQ(cpu.tstates, 4u);
  EXPECT_EQ(cpu.pc, 0);
  EXPECT_EQ(cpu.im, 0);
  EXPECT_FALSE(cpu.iff1);
  EXPECT_TRUE(cpu.int_line);
  cpu.power_on();
  EXPECT_EQ(cpu.bc, 0xFFFF);
  EXPECT_EQ(cpu.af, 0xFFFF);
  EXPECT_EQ(cpu.sp, 0xFFFF);
  EXPECT_EQ(cpu.tstates, 0u);
  EXPECT_FALSE(cpu.int_line);
}

TEST_F(Z80Step, UnassignedEdOpcodesOnlyAdvancePcAndR) {
  for (std::uint8_t second : {0x77, 0x7F, 0x00, 0xFF, 0x80, 0xA4}) {
    SCOPED_TRACE(second);
    load(0x0000, {0xED, second});
    // Puts PC and the clock back to their start for the next opcode in the list.
    cpu.power_on();
    // Starts from a non-zero latch, so the expected 0 proves that the instruction cleared it.
    cpu.q = 0x55;
    const chips::Z80Registers before = cpu.registers();
    EXPECT_EQ(instruction(), 8u);
    chips::Z80Registers expect = before;
    expect.pc = 2;
    expect.r = 2;
    expect.q = 0;
    // Compares the complete register block, so a change to a register not named above fails too.
    EXPECT_EQ(std::memcmp(&expect, &cpu.registers(), sizeof expect), 0);
  }
}

// Registers before the instruction and the values wanted after it. HL is listed beside IX and IY
// to show that a prefix redirects just the operands it should.
struct OperandCase {
  const char* name;
  std::vector<std::uint8_t> code;
  std::uint16_t bc, hl, ix, iy;
  std::uint16_t want_bc, want_hl, want_ix, want_iy;
};

void PrintTo(const OperandCase& c, std::ostream* os) { *os << c.name; }

class Z80IndexForms : public Z80Fixture, public ::testing::WithParamInterface<OperandCase> {};

TEST_P(Z80IndexForms, UseTheRightRegisters) {
  const OperandCase& c = GetParam();
  for (std::size_t k = 0; k < c.code.size(); ++k) bus.memory[k] = c.code[k];
  // The operand for the cases that use IX = 0x9000 with displacement 5.
  bus.memory[0x9005] = 0xA5;
  cpu.bc = c.bc, cpu.hl = c.hl, cpu.ix = c.ix, cpu.iy = c.iy;
  cpu.af = 0x0000;
  // DE and the alternate HL hold distinct values, so an exchange that reached IX instead of HL
  // would be visible.
  cpu.de = 0x5555;
  cpu.bc2 = 0x0000;
  cpu.hl2 = 0x7777;
  instruction();
  EXPECT_EQ(cpu.bc, c.want_bc);
  EXPECT_EQ(cpu.hl, c.want_hl);
  EXPECT_EQ(cpu.ix, c.want_ix);
  EXPECT_EQ(cpu.iy, c.want_iy);
}

// RLC turns 0xA5 into 0x4B, which the DDCB form also loads into B. ED cancels a preceding DD, so
// that ADC doubles HL from 0x1000 to 0x2000 and leaves IX alone. LD H,(IX+5) fills the real H,
// since only the memory operand is indexed.
INSTANTIATE_TEST_SUITE_P(
    Prefixes, Z80IndexForms,
    ::testing::Values(OperandCase{"ld_ixh_n", {0xDD, 0x26, 0x42}, 0, 0x1111, 0x9000, 0, 0, 0x1111, 0x4200, 0},
                      OperandCase{"ld_h_ix_d", {0xDD, 0x66, 0x05}, 0, 0x1111, 0x9000, 0, 0, 0xA511, 0x9000, 0},
                      OperandCase{"ld_iyl_iyh", {0xFD, 0x6C}, 0, 0x1111, 0, 0x9012, 0, 0x1111, 0, 0x9090},
                      OperandCase{"ddcb_rlc_loads_b", {0xDD, 0xCB, 0x05, 0x00}, 0, 0, 0x9000, 0, 0x4B00, 0, 0x9000, 0},
                      OperandCase{
                          "ddcb_bit_any_z", {0xDD, 0xCB, 0x05, 0x45}, 0x1234, 0, 0x9000, 0, 0x1234, 0, 0x9000, 0},
                      OperandCase{"dd_ed_adc_hl_hl", {0xDD, 0xED, 0x6A}, 0, 0x1000, 0x3000, 0, 0, 0x2000, 0x3000, 0},
                      OperandCase{"dd_ex_de_hl", {0xDD, 0xEB}, 0, 0x1000, 0x3000, 0, 0, 0x5555, 0x3000, 0},
                      OperandCase{"dd_exx", {0xDD, 0xD9}, 0, 0x1000, 0x3000, 0, 0, 0x7777, 0x3000, 0},
                      OperandCase{"dd_add_ix_ix", {0xDD, 0x29}, 0, 0x1000, 0x3000, 0, 0, 0x1000, 0x6000, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Z80Step, DdcbRotateWritesMemoryAndRegister) {
  load(0x0000, {0xDD, 0xCB, 0x05, 0x06, 0xDD, 0xCB, 0x05, 0x00});
  bus.memory[0x9005] = 0x81;
  cpu.ix = 0x9000;
  cpu.bc = 0;
  instruction();  // RLC (IX+5) only
  // 0x81 rotates to 0x03, with bit 7 coming round into bit 0. The second rotate then gives 0x06,
  // and its opcode also stores the result in B.
  EXPECT_EQ(bus.memory[0x9005], 0x03);
  EXPECT_EQ(cpu.bc, 0);
  instruction();  // RLC (IX+5),B
  EXPECT_EQ(bus.memory[0x9005], 0x06);
  EXPECT_EQ(cpu.bc, 0x0600);
}

TEST_F(Z80Step, ImOpcodesAndRetiCopyIff2) {
  load(0x0000, {0xED, 0x4E, 0xED, 0x76, 0xED, 0x7E, 0xED, 0x4D});
  cpu.sp = 0x8000;
  instruction();
  EXPECT_EQ(cpu.im, 0);
  instruction();
  EXPECT_EQ(cpu.im, 1);
  instruction();
  EXPECT_EQ(cpu.im, 2);
  // The two flip-flops are made to differ so that the copy from IFF2 to IFF1 can be seen.
  cpu.iff1 = false;
  cpu.iff2 = true;
  instruction();
  EXPECT_TRUE(cpu.iff1);
}

TEST_F(Z80Step, InFAndOutZero) {
  load(0x0000, {0xED, 0x70, 0xED, 0x71});
  cpu.bc = 0x00FE;
  cpu.af = 0x1200;
  bus.port_answer = 0x00;
  instruction();
  // The byte read is thrown away and only the flags change: 0x00 sets Z and P/V, which is 0x44,
  // while A stays 0x12.
  EXPECT_EQ(cpu.af, 0x1244);
  EXPECT_EQ(cpu.bc, 0x00FE);
  instruction();
  ASSERT_EQ(bus.cycles.back().kind, Kind::port_out);
  EXPECT_EQ(bus.cycles.back().value, 0x00);
  EXPECT_EQ(bus.cycles.back().address, 0x00FE);
}

TEST(Z80Sandbox, RomCopyIsReadOnlyAndPortsFloat) {
  std::array<std::uint8_t, 0x10000> image{};
  image[0x0000] = 0x32;  // LD (0x1000),A
  image[0x0001] = 0x00;
  image[0x0002] = 0x10;
  image[0x0003] = 0x32;  // LD (0x4000),A
  image[0x0004] = 0x00;
  image[0x0005] = 0x40;
  image[0x0006] = 0xDB;  // IN A,(0xFE)
  image[0x0007] = 0xFE;
  // The bus works on image itself, so the stores are checked there directly. The one to 0x1000
  // must be ignored and the one to 0x4000 must arrive.
  chips::SandboxBus bus(image);
  chips::Z80<chips::SandboxBus> cpu(bus);
  cpu.af = 0x5500;
  step(cpu);
  step(cpu);
  step(cpu);
  EXPECT_EQ(image[0x1000], 0x00);
  EXPECT_EQ(image[0x4000], 0x55);
  // No device answers in the sandbox, so the port read gives 0xFF and replaces the 0x55 in A.
  EXPECT_EQ(cpu.af >> 8, 0xFF);
  EXPECT_EQ(cpu.tstates, 13u + 13u + 11u);
}

}  // namespace
}  // namespace plena::test
