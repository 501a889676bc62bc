// Worked examples of the flag rules, MEMPTR and the block instructions.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "cpu/z80_fixture.hpp"

namespace plena::test {
namespace {

// One row of the table: the program bytes, how many instructions to run, and the whole AF pair
// before and after, with A in the high byte.
struct FlagCase {
  const char* name;
  std::vector<std::uint8_t> code;  // run instruction by instruction from 0x0000
  int instructions;
  std::uint16_t af_before;
  std::uint16_t af_after;
};

void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

class Z80Flags : public Z80Fixture, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(Z80Flags, LeaveTheDocumentedAccumulatorAndFlags) {
  const FlagCase& c = GetParam();
  for (std::size_t k = 0; k < c.code.size(); ++k) bus.memory[k] = c.code[k];
  cpu.af = c.af_before;
  // Keeps the stack away from the program at 0x0000.
  cpu.sp = 0x8000;
  for (int k = 0; k < c.instructions; ++k) instruction();
  EXPECT_EQ(cpu.af, c.af_after) << std::hex << cpu.af;
}

// In daa_9a both digits need correcting, so 0x9A + 0x66 wraps to 0x00 with Z, H, P/V and C set,
// which is 0x55. In the CP case 0x00 - 0x28 is 0xD8, yet bits 5 and 3 come from the operand 0x28,
// and with S, H, N and C that makes 0xBB.
INSTANTIATE_TEST_SUITE_P(Examples, Z80Flags,
                         ::testing::Values(FlagCase{"xor_a_scf", {0xAF, 0x37}, 2, 0x12FF, 0x0045},
                                           FlagCase{"daa_9a", {0x27}, 1, 0x9A00, 0x0055},
                                           FlagCase{"daa_15_after_sub", {0x27}, 1, 0x1502, 0x1502},
                                           FlagCase{"neg_80", {0xED, 0x44}, 1, 0x8000, 0x8087},
                                           FlagCase{"neg_00", {0xED, 0x44}, 1, 0x0000, 0x0042},
                                           FlagCase{"cp_28_copies_operand_bits", {0xFE, 0x28}, 1, 0x0000, 0x00BB},
                                           FlagCase{"ccf_with_carry", {0x3F}, 1, 0x0001, 0x0010},
                                           FlagCase{"ccf_without_carry", {0x3F}, 1, 0x0000, 0x0001}),
                         [](const auto& info) { return std::string(info.param.name); });

using Z80FlagLatch = Z80Fixture;

TEST_F(Z80FlagLatch, ScfAfterPopTakesBitsFromFOrA) {
  load(0x0000, {0xF1, 0x37});  // POP AF; SCF
  load(0x8000, {0x28, 0x00});  // F = 0x28, A = 0x00
  cpu.sp = 0x8000;
  instruction();
  // POP AF loads F without counting as a flag-writing instruction, so the latch is 0 and SCF
  // merges bits 5 and 3 of F with those of A: 0x28 plus carry is 0x29.
  EXPECT_EQ(cpu.q, 0);
  instruction();
  EXPECT_EQ(f(), 0x29);
}

TEST_F(Z80FlagLatch, ScfAfterFlagWritingInstructionTakesBitsFromA) {
  load(0x0000, {0xFE, 0x28, 0x37});  // CP 0x28 (F = 0xBB, bits 5 and 3 set); SCF
  cpu.af = 0x0000;
  instruction();
  // The latch now equals F, which cancels the F side of the merge. SCF takes bits 5 and 3 from A =
  // 0x00, keeps S, clears H and N and sets carry, giving 0x81.
  EXPECT_EQ(cpu.q, 0xBB);
  instruction();
  EXPECT_EQ(f(), 0x81);
}

TEST_F(Z80FlagLatch, BitOnMemoryShowsMemptrHighByte) {
  load(0x0000, {0xCB, 0x5E, 0xCB, 0x58});  // BIT 3,(HL); BIT 3,B
  cpu.hl = 0x9000;
  bus.memory[0x9000] = 0x00;
  cpu.wz = 0x2800;
  cpu.bc = 0x0000;
  instruction();
  // The memory form shows bits 5 and 3 of the MEMPTR high byte, 0x28, although the tested byte is
  // 0. The register form that follows takes them from B, which is 0.
  EXPECT_EQ(f() & 0x28, 0x28);
  instruction();
  EXPECT_EQ(f() & 0x28, 0x00);
}

TEST_F(Z80FlagLatch, MemptrOfAccumulatorLoadsAndStores) {
  load(0x0000, {0x32, 0x34, 0x12, 0x3A, 0x34, 0x12});  // LD (0x1234),A; LD A,(0x1234)
  cpu.af = 0x5600;
  instruction();
  // The store puts A in the high byte and the low byte of address + 1 in the low one: 0x56 and
  // 0x35. The load simply leaves address + 1.
  EXPECT_EQ(cpu.wz, 0x5635);
  instruction();
  EXPECT_EQ(cpu.wz, 0x1235);
}

TEST_F(Z80FlagLatch, ConditionalJumpsSetMemptrEvenWhenNotTaken) {
  load(0x0000, {0xCA, 0x78, 0x56, 0xCC, 0x34, 0x12, 0x28, 0x05});  // JP Z; CALL Z; JR Z
  cpu.af = 0x0000;                                                 // Z clear
  instruction();
  EXPECT_EQ(cpu.wz, 0x5678);
  instruction();
  EXPECT_EQ(cpu.wz, 0x1234);
  instruction();
  // An untaken JR leaves MEMPTR alone, so the value from CALL Z is still there.
  EXPECT_EQ(cpu.wz, 0x1234);
  EXPECT_EQ(cpu.pc, 0x0008);
}

using Z80Block = Z80Fixture;

TEST_F(Z80Block, OutiLastByte) {
  load(0x0000, {0xED, 0xA3});
  cpu.bc = 0x0110;
  cpu.hl = 0x9000;  // L becomes 0x01 after the step
  bus.memory[0x9000] = 0xFF;
  EXPECT_EQ(instruction(), 16u);
  EXPECT_EQ(cpu.bc >> 8, 0);
  // The byte 0xFF plus the new L, 0x01, is 0x100, so H and C are set. N is bit 7 of the byte, Z
  // comes from B = 0, and P/V is the parity of (0x100 & 7) xor B, which is even: 0x57 in total.
  EXPECT_EQ(f(), 0x57);
  ASSERT_EQ(bus.cycles.back().kind, BusCycle::Kind::port_out);
  EXPECT_EQ(bus.cycles.back().address, 0x0010);  // B already decremented
}

TEST_F(Z80Block, IniAndInterruptedInir) {
  load(0x0000, {0xED, 0xA2});
  load(0x8000, {0xED, 0xB2});
  bus.port_answer = 0x80;
  cpu.bc = 0x027F;
  cpu.hl = 0x9000;
  EXPECT_EQ(instruction(), 16u);
  EXPECT_EQ(f(), 0x13);
  EXPECT_EQ(cpu.wz, 0x0280);  // BC + 1 before the decrement
  EXPECT_EQ(bus.memory[0x9000], 0x80);

  cpu.pc = 0x8000;
  cpu.bc = 0x027F;
  EXPECT_EQ(instruction(), 21u);
  // Unlike the single INI above, the repeat works H out again from B. With B = 1 it clears,
  // turning 0x13 into 0x03, and the high byte of PC, 0x80, adds neither bit 5 nor bit 3.
  EXPECT_EQ(f(), 0x03);
  EXPECT_EQ(cpu.pc, 0x8000);
  EXPECT_EQ(cpu.wz, 0x8001);
}

TEST_F(Z80Block, RepeatingLdirTakesBits5And3FromItsAddress) {
  load(0x2800, {0xED, 0xB0});
  cpu.pc = 0x2800;
  cpu.bc = 0x0002;
  cpu.hl = 0x9000;
  cpu.de = 0xA000;
  cpu.af = 0x0000;
  EXPECT_EQ(instruction(), 21u);
  // A and the copied byte are both 0, so these bits can come only from the high byte of PC, 0x28.
  EXPECT_EQ(f() & 0x28, 0x28);
  EXPECT_EQ(cpu.pc, 0x2800);
  EXPECT_EQ(cpu.wz, 0x2801);
  EXPECT_EQ(instruction(), 16u);
  EXPECT_EQ(cpu.pc, 0x2802);
}

// BC = 0 counts as 65536 because it is decremented before the test. HL and DE are equal so that
// each byte is copied onto itself; otherwise the sweep would overwrite the LDIR at 0x0000 while it
// is still running.
TEST_F(Z80Block, LdirFromZeroCountRunsTheWholeSpace) {
  load(0x0000, {0xED, 0xB0});
  cpu.bc = 0x0000;
  cpu.hl = 0x4000;
  cpu.de = 0x4000;
  int steps = 0;
  // PC returns to 0x0000 after each repeat, and one step covers the ED prefix together with its
  // opcode, so steps equal bytes copied.
  while (cpu.pc == 0x0000) {
    step(cpu);
    ++steps;
  }
  EXPECT_EQ(steps, 65536);
  EXPECT_EQ(cpu.tstates, 65535u * 21 + 16);
}

}  // namespace
}  // namespace plena::test
