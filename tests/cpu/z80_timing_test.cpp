// Cycle order, addresses and totals of instructions on a bus without waits.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "cpu/z80_fixture.hpp"

namespace plena::test {
namespace {

// Renders one recorded cycle as short text, so that a whole instruction compares as a list of
// strings and a mismatch prints readably. The address is four lowercase hex digits. An internal
// cycle puts its length first: "7x 0001" is seven T states with 0001 as the address. Acknowledge
// and halt cycles carry no address, so the tests can't check one for them.
std::string cycle_text(const BusCycle& c) {
  switch (c.kind) {
    case BusCycle::Kind::fetch: return fmt::format("op {:04x}", c.address);
    case BusCycle::Kind::read: return fmt::format("rd {:04x}", c.address);
    case BusCycle::Kind::write: return fmt::format("wr {:04x}", c.address);
    case BusCycle::Kind::port_in: return fmt::format("in {:04x}", c.address);
    case BusCycle::Kind::port_out: return fmt::format("out {:04x}", c.address);
    case BusCycle::Kind::internal: return fmt::format("{}x {:04x}", c.count, c.address);
    case BusCycle::Kind::int_ack: return "ack";
    case BusCycle::Kind::nmi_ack: return "nmi";
    case BusCycle::Kind::halt: return "halt";
  }
  return "?";
}

// One row of the table. The total and the cycle list are written separately but must agree: a
// fetch or a port access counts 4, a memory read or write 3, and an internal cycle its own count.
// For add_hl_bc that is 4 + 7 = 11.
struct TimingCase {
  const char* name;
  std::vector<std::uint8_t> code;  // at 0x0000; registers: BC 0x0102, HL 0x9000, IX 0x9100, SP 0x8000
  std::uint64_t tstates;
  std::vector<std::string> cycles;
};

// GoogleTest finds this overload through the namespace of TimingCase, so it has to stay beside the
// type. Without it a failing case would be printed as raw bytes instead of by name.
void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

class Z80Timing : public Z80Fixture, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(Z80Timing, CyclesInOrder) {
  const TimingCase& c = GetParam();
  // The code goes to address 0, which is why each expected list begins with "op 0000".
  for (std::size_t k = 0; k < c.code.size(); ++k) bus.memory[k] = c.code[k];
  // The high byte is A = 0x12, which becomes the upper half of the port address in in_a_n and
  // out_n_a: 0x12 and 0xFE give 12fe.
  cpu.af = 0x1200;  // flags clear: NZ, NC, PO, P
  // The value picks the branch in several cases. B is 1, so DJNZ counts down to 0 and falls
  // through, and OTIR stops after one byte. BC as a whole is still 0x0101 after one LDIR step, so
  // that instruction repeats. OUTI lowers B before the output, hence port 0002, while INI still
  // shows 0102.
  cpu.bc = 0x0102;
  cpu.de = 0xA000;
  cpu.hl = 0x9000;
  cpu.ix = 0x9100;
  // Pushes write 7fff and then 7ffe, high byte first; returns read 8000 and then 8001.
  cpu.sp = 0x8000;
  // The total covers prefixes as well: dd_nop takes 8, two fetches of 4.
  EXPECT_EQ(instruction(), c.tstates);
  std::vector<std::string> got;
  for (const auto& cycle : bus.cycles) got.push_back(cycle_text(cycle));
  // Comparing the complete lists catches a missing, extra or swapped cycle as well as a wrong
  // address, even where the total happens to be right.
  EXPECT_EQ(got, c.cycles);
  // Each cycle starts where the previous one ended.
  std::uint64_t t = 0;
  // Replays the recorded cycles against a clock of its own that starts at 0. For ldi the starts
  // are 0, 4, 8, 11 and 14, and the last cycle's two T states end at 16, the expected total.
  for (const auto& cycle : bus.cycles) {
    EXPECT_EQ(cycle.start, t) << cycle_text(cycle);
    switch (cycle.kind) {
      case BusCycle::Kind::fetch:
      case BusCycle::Kind::port_in:
      case BusCycle::Kind::port_out: t += 4; break;
      case BusCycle::Kind::internal: t += cycle.count; break;
      // Memory reads and writes take 3. Acknowledge and halt cycles would land here too, but no
      // row of the table expects one.
      default: t += 3; break;
    }
  }
}

// With all flags clear, NZ conditions are taken and Z conditions are not, so the rows cover both
// outcomes. Displacements are signed: with IX at 9100, 05 reaches 9105 and FF, which is -1,
// reaches 90ff. Each row's name becomes part of the test name, so it must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Instructions, Z80Timing,
    ::testing::Values(
        TimingCase{"nop", {0x00}, 4, {"op 0000"}}, TimingCase{"inc_bc", {0x03}, 6, {"op 0000", "2x 0001"}},
        TimingCase{"add_hl_bc", {0x09}, 11, {"op 0000", "7x 0001"}},
        TimingCase{"jr", {0x18, 0x10}, 12, {"op 0000", "rd 0001", "5x 0001"}},
        TimingCase{"jr_nz_taken", {0x20, 0x10}, 12, {"op 0000", "rd 0001", "5x 0001"}},
        TimingCase{"jr_z_not_taken", {0x28, 0x10}, 7, {"op 0000", "rd 0001"}},
        TimingCase{"djnz_last", {0x10, 0x10}, 8, {"op 0000", "1x 0001", "rd 0001"}},
        TimingCase{"ret_z_not_taken", {0xC8}, 5, {"op 0000", "1x 0001"}},
        TimingCase{"ret_nz_taken", {0xC0}, 11, {"op 0000", "1x 0001", "rd 8000", "rd 8001"}},
        TimingCase{"push_bc", {0xC5}, 11, {"op 0000", "1x 0001", "wr 7fff", "wr 7ffe"}},
        TimingCase{"rst_38", {0xFF}, 11, {"op 0000", "1x 0001", "wr 7fff", "wr 7ffe"}},
        TimingCase{"call", {0xCD, 0x34, 0x12}, 17, {"op 0000", "rd 0001", "rd 0002", "1x 0002", "wr 7fff", "wr 7ffe"}},
        TimingCase{"call_z_not_taken", {0xCC, 0x34, 0x12}, 10, {"op 0000", "rd 0001", "rd 0002"}},
        TimingCase{
            "ex_sp_hl", {0xE3}, 19, {"op 0000", "rd 8000", "rd 8001", "1x 8001", "wr 8001", "wr 8000", "2x 8000"}},
        TimingCase{"in_a_n", {0xDB, 0xFE}, 11, {"op 0000", "rd 0001", "in 12fe"}},
        TimingCase{"out_n_a", {0xD3, 0xFE}, 11, {"op 0000", "rd 0001", "out 12fe"}},
        TimingCase{"inc_hl_mem", {0x34}, 11, {"op 0000", "rd 9000", "1x 9000", "wr 9000"}},
        TimingCase{"ld_hl_nn_mem", {0x2A, 0x34, 0x12}, 16, {"op 0000", "rd 0001", "rd 0002", "rd 1234", "rd 1235"}},
        TimingCase{"bit_hl", {0xCB, 0x46}, 12, {"op 0000", "op 0001", "rd 9000", "1x 9000"}},
        TimingCase{"rlc_hl", {0xCB, 0x06}, 15, {"op 0000", "op 0001", "rd 9000", "1x 9000", "wr 9000"}},
        TimingCase{"in_r_c", {0xED, 0x78}, 12, {"op 0000", "op 0001", "in 0102"}},
        TimingCase{"sbc_hl_bc", {0xED, 0x42}, 15, {"op 0000", "op 0001", "7x 0002"}},
        TimingCase{"ld_nn_bc",
                   {0xED, 0x43, 0x34, 0x12},
                   20,
                   {"op 0000", "op 0001", "rd 0002", "rd 0003", "wr 1234", "wr 1235"}},
        TimingCase{"retn", {0xED, 0x45}, 14, {"op 0000", "op 0001", "rd 8000", "rd 8001"}},
        TimingCase{"ld_a_i", {0xED, 0x57}, 9, {"op 0000", "op 0001", "1x 0002"}},
        TimingCase{"rrd", {0xED, 0x67}, 18, {"op 0000", "op 0001", "rd 9000", "4x 9000", "wr 9000"}},
        TimingCase{"ldi", {0xED, 0xA0}, 16, {"op 0000", "op 0001", "rd 9000", "wr a000", "2x a000"}},
        TimingCase{
            "ldir_repeating", {0xED, 0xB0}, 21, {"op 0000", "op 0001", "rd 9000", "wr a000", "2x a000", "5x a000"}},
        TimingCase{"cpi", {0xED, 0xA1}, 16, {"op 0000", "op 0001", "rd 9000", "5x 9000"}},
        TimingCase{"cpir_repeating", {0xED, 0xB1}, 21, {"op 0000", "op 0001", "rd 9000", "5x 9000", "5x 9000"}},
        TimingCase{"ini", {0xED, 0xA2}, 16, {"op 0000", "op 0001", "1x 0002", "in 0102", "wr 9000"}},
        TimingCase{"outi", {0xED, 0xA3}, 16, {"op 0000", "op 0001", "1x 0002", "rd 9000", "out 0002"}},
        TimingCase{"otir_last", {0xED, 0xB3}, 16, {"op 0000", "op 0001", "1x 0002", "rd 9000", "out 0002"}},
        TimingCase{"ed_nop", {0xED, 0x77}, 8, {"op 0000", "op 0001"}},
        TimingCase{"dd_nop", {0xDD, 0x00}, 8, {"op 0000", "op 0001"}},
        TimingCase{"ld_ix_nn", {0xDD, 0x21, 0x34, 0x12}, 14, {"op 0000", "op 0001", "rd 0002", "rd 0003"}},
        TimingCase{"ld_a_ix_d", {0xDD, 0x7E, 0x05}, 19, {"op 0000", "op 0001", "rd 0002", "5x 0002", "rd 9105"}},
        TimingCase{"inc_ix_d",
                   {0xDD, 0x34, 0xFF},
                   23,
                   {"op 0000", "op 0001", "rd 0002", "5x 0002", "rd 90ff", "1x 90ff", "wr 90ff"}},
        TimingCase{"ld_ix_d_n",
                   {0xDD, 0x36, 0x05, 0x42},
                   19,
                   {"op 0000", "op 0001", "rd 0002", "rd 0003", "2x 0003", "wr 9105"}},
        TimingCase{"ddcb_bit",
                   {0xDD, 0xCB, 0x05, 0x46},
                   20,
                   {"op 0000", "op 0001", "rd 0002", "rd 0003", "2x 0003", "rd 9105", "1x 9105"}},
        TimingCase{"ddcb_set",
                   {0xDD, 0xCB, 0x05, 0xC6},
                   23,
                   {"op 0000", "op 0001", "rd 0002", "rd 0003", "2x 0003", "rd 9105", "1x 9105", "wr 9105"}},
        TimingCase{"push_ix", {0xDD, 0xE5}, 15, {"op 0000", "op 0001", "1x 0002", "wr 7fff", "wr 7ffe"}},
        TimingCase{"jp_ix", {0xDD, 0xE9}, 8, {"op 0000", "op 0001"}}),
    [](const auto& info) { return std::string(info.param.name); });

using Z80Waits = Z80Fixture;

// The wait is charged once per cycle, the internal one included, whatever the cycle's length: four
// cycles with 2 each make 11 + 8 = 19.
TEST_F(Z80Waits, EachCycleStartsAfterThePreviousOnesWait) {
  load(0x0000, {0x34});  // INC (HL): op, rd, 1 internal, wr
  cpu.hl = 0x9000;
  bus.wait = 2;
  EXPECT_EQ(instruction(), 11u + 4 * 2);
  std::vector<std::uint64_t> starts;
  for (const auto& cycle : bus.cycles) starts.push_back(cycle.start);
  // The fetch ends at 4 + 2 = 6, the read at 6 + 3 + 2 = 11 and the internal cycle at 11 + 1 + 2 =
  // 14. The write then ends at 14 + 3 + 2 = 19, the total above.
  EXPECT_EQ(starts, (std::vector<std::uint64_t>{0, 6, 11, 14}));
}

TEST_F(Z80Waits, AcknowledgeAndHaltCyclesAddTheirWaits) {
  load(0x0000, {0x76});
  cpu.sp = 0x8000;
  cpu.im = 1;
  cpu.iff1 = true;
  bus.wait = 1;
  step(cpu);  // HALT: 4 + 1
  step(cpu);  // halt cycle: 4 + 1
  EXPECT_EQ(cpu.tstates, 10u);
  // The CPU is still halted here, so this also covers an NMI that arrives during HALT.
  cpu.nmi_pending = true;
  step(cpu);  // NMI: 5 + 1, two writes 3 + 1 each
  EXPECT_EQ(cpu.tstates, 10u + 6 + 8);
  // Accepting the NMI cleared iff1, so it is set again, or the maskable interrupt would be
  // ignored.
  cpu.iff1 = true;
  cpu.int_line = true;
  step(cpu);  // IM 1: 7 + 1, two writes 3 + 1 each
  // The sum also shows that the NMI was used up: a second one would add 14 instead of 16.
  EXPECT_EQ(cpu.tstates, 24u + 8 + 8);
}

using Z80InterruptCycles = Z80Fixture;

TEST_F(Z80InterruptCycles, AcknowledgeThenPushThenVector) {
  cpu.pc = 0x1234;
  cpu.sp = 0x8000;
  cpu.i = 0x3F;
  cpu.im = 2;
  cpu.iff1 = true;
  cpu.int_line = true;
  step(cpu);
  std::vector<std::string> got;
  for (const auto& cycle : bus.cycles) got.push_back(cycle_text(cycle));
  EXPECT_EQ(got, (std::vector<std::string>{"ack", "wr 7fff", "wr 7ffe", "rd 3fff", "rd 4000"}));
  // The acknowledge cycle takes 7 T states, so the first push starts at 7.
  EXPECT_EQ(bus.cycles[1].start, 7u);
}

}  // namespace
}  // namespace plena::test
