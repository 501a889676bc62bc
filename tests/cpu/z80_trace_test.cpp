// The instruction trace line and when the CPU asks for one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cpu/z80_fixture.hpp"
#include "cpu/z80_trace.hpp"

namespace plena::test {
namespace {

// Freshly constructed registers have the register pairs, SP included, at ffff, and PC, I, R and WZ
// at zero. The length of 147 counts the closing newline.
TEST(Z80TraceLine, PowerOnLine) {
  chips::Z80Registers regs;
  char buffer[chips::kZ80TraceLineSize];
  const std::string_view line = chips::format_z80_trace_line(regs, 0, buffer);
  EXPECT_EQ(line,
            "PC=0000 AF=ffff BC=ffff DE=ffff HL=ffff IX=ffff IY=ffff SP=ffff AF'=ffff BC'=ffff "
            "DE'=ffff HL'=ffff IR=0000 WZ=0000 IM=0 IFF=00 H=0 T=000000000000\n");
  EXPECT_EQ(line.size(), 147u);
}

// Each register gets a different value, so two swapped fields can't go unnoticed. IFF prints iff1
// and then iff2.
TEST(Z80TraceLine, EveryFieldInPlace) {
  chips::Z80Registers regs;
  regs.pc = 0xABCD, regs.af = 0x1234, regs.bc = 0x5678, regs.de = 0x9ABC, regs.hl = 0xDEF0;
  regs.ix = 0x0F1E, regs.iy = 0x2D3C, regs.sp = 0x4B5A, regs.af2 = 0x6978, regs.bc2 = 0x8796;
  regs.de2 = 0xA5B4, regs.hl2 = 0xC3D2, regs.i = 0xE1, regs.r = 0xF0, regs.wz = 0x1357;
  regs.im = 2, regs.iff1 = true, regs.iff2 = false, regs.halted = true;
  char buffer[chips::kZ80TraceLineSize];
  // T has room for twelve decimal digits and keeps the lowest ones: 1000000000123 prints as
  // 000000000123.
  const std::string_view line = chips::format_z80_trace_line(regs, 1'000'000'000'123ULL, buffer);
  EXPECT_EQ(line,
            "PC=abcd AF=1234 BC=5678 DE=9abc HL=def0 IX=0f1e IY=2d3c SP=4b5a AF'=6978 BC'=8796 "
            "DE'=a5b4 HL'=c3d2 IR=e1f0 WZ=1357 IM=2 IFF=10 H=1 T=000000000123\n");
}

struct Collected {
  std::vector<std::string> lines;
};

// The hook gets its target through the untyped user pointer, which must point to a Collected. The
// line is copied without its newline, because the buffer ends with the call.
void collect(void* user, const chips::Z80Registers* regs, std::uint64_t tstates) {
  char buffer[chips::kZ80TraceLineSize];
  const std::string_view line = chips::format_z80_trace_line(*regs, tstates, buffer);
  static_cast<Collected*>(user)->lines.emplace_back(line.substr(0, line.size() - 1));
}

using Z80TraceHookTest = Z80Fixture;

TEST_F(Z80TraceHookTest, OneLinePerInstructionNoneForAcceptance) {
  // LD IX,nn (prefixed, one line); DD FD NOP (two prefixes, one line); HALT; then an interrupt.
  load(0x0000, {0xDD, 0x21, 0x34, 0x12, 0xDD, 0xFD, 0x00, 0x76});
  Collected seen;
  cpu.trace_hook = collect;
  cpu.trace_user = &seen;
  cpu.sp = 0x8000;
  cpu.im = 1;
  cpu.iff1 = cpu.iff2 = true;
  // A step handles one prefix or opcode byte, so five steps run two instructions, yet only two
  // lines may appear.
  for (int k = 0; k < 5; ++k) step(cpu);  // DD, 21, DD, FD, 00
  ASSERT_EQ(seen.lines.size(), 2u);
  EXPECT_EQ(seen.lines[0].substr(0, 7), "PC=0000");
  EXPECT_EQ(seen.lines[1].substr(0, 7), "PC=0004");
  step(cpu);  // HALT
  step(cpu);  // halt cycle
  step(cpu);  // halt cycle
  ASSERT_EQ(seen.lines.size(), 5u);
  // A line shows the state before its instruction runs. LD IX,nn takes 14, the double-prefixed NOP
  // 12 and HALT 4, so the first halt cycle starts at 30 and the next at 34.
  EXPECT_NE(seen.lines[3].find(" H=1 T=000000000030"), std::string::npos) << seen.lines[3];
  EXPECT_NE(seen.lines[4].find(" H=1 T=000000000034"), std::string::npos) << seen.lines[4];
  EXPECT_EQ(seen.lines[4].substr(0, 7), "PC=0008");
  cpu.int_line = true;
  step(cpu);  // acceptance: no line
  EXPECT_EQ(seen.lines.size(), 5u);
  cpu.int_line = false;
  step(cpu);
  ASSERT_EQ(seen.lines.size(), 6u);
  // The first line after acceptance already shows its effects: the mode 1 address 0038, both
  // interrupt flip-flops cleared and the halt ended.
  EXPECT_EQ(seen.lines[5].substr(0, 7), "PC=0038");
  EXPECT_NE(seen.lines[5].find(" IFF=00 H=0 "), std::string::npos) << seen.lines[5];
  cpu.trace_hook = nullptr;
  step(cpu);
  EXPECT_EQ(seen.lines.size(), 6u);
}

}  // namespace
}  // namespace plena::test
