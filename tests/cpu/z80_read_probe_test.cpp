// Finding whether, and at which pc, the next instruction reads one address as data.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cpu/z80_read_probe.hpp"

namespace plena::test {
namespace {

constexpr std::uint16_t watched = 0x3C26;
constexpr std::uint16_t origin = 0x8000;

// An empty pc means the instruction must not read the watched address as data, even if it writes
// it, jumps to it or merely has it in a register.
struct ProbeCase {
  std::string name;
  std::vector<std::uint8_t> code;  // at `origin`
  chips::Z80Registers registers;
  std::optional<std::uint16_t> pc;  // at the read of `watched`
};

// Builds a register set that differs from the default in PC and one chosen register, named by a
// pointer to member.
chips::Z80Registers with(std::uint16_t chips::Z80Registers::*field, std::uint16_t value) {
  chips::Z80Registers registers;
  registers.pc = origin;
  registers.*field = value;
  return registers;
}

TEST(Z80ReadProbe, ThePcOfEachWayAnInstructionReadsTheAddress) {
  using R = chips::Z80Registers;
  // The expected PC is the one after the complete instruction, operands included, so a three-byte
  // load at 0x8000 gives 0x8003. LDIR gives 0x8002 even though it may repeat. Where the address is
  // in the code, SP = 0xF000 is just a value well away from it.
  const std::vector<ProbeCase> cases = {
      {"LD A,(nn)", {0x3A, 0x26, 0x3C}, with(&R::sp, 0xF000), origin + 3},
      {"LD HL,(nn) reading it as the high byte", {0x2A, 0x25, 0x3C}, with(&R::sp, 0xF000), origin + 3},
      {"LD DE,(nn)", {0xED, 0x5B, 0x26, 0x3C}, with(&R::sp, 0xF000), origin + 4},
      {"LD A,(HL)", {0x7E}, with(&R::hl, watched), origin + 1},
      {"LD A,(BC)", {0x0A}, with(&R::bc, watched), origin + 1},
      {"CP (HL)", {0xBE}, with(&R::hl, watched), origin + 1},
      {"INC (HL)", {0x34}, with(&R::hl, watched), origin + 1},
      {"LD B,(IX+2)", {0xDD, 0x46, 0x02}, with(&R::ix, watched - 2), origin + 3},
      {"BIT 0,(IY-1)", {0xFD, 0xCB, 0xFF, 0x46}, with(&R::iy, watched + 1), origin + 4},
      {"a prefix run before LD A,(BC)", {0xDD, 0xFD, 0x0A}, with(&R::bc, watched), origin + 3},
      {"LDIR", {0xED, 0xB0}, with(&R::hl, watched), origin + 2},
      {"POP BC", {0xC1}, with(&R::sp, watched - 1), origin + 1},
      {"LD A,(HL) elsewhere", {0x7E}, with(&R::hl, watched + 1), std::nullopt},
      {"LD (nn),A writes it", {0x32, 0x26, 0x3C}, with(&R::sp, 0xF000), std::nullopt},
      {"JP nn jumps to it", {0xC3, 0x26, 0x3C}, with(&R::sp, 0xF000), std::nullopt},
      {"HALT", {0x76}, with(&R::hl, watched), std::nullopt},
  };
  std::vector<std::uint8_t> memory(0x10000, 0);
  // Not zero, so that a stray LDIR copy would show: copying 0 into cleared memory changes nothing.
  memory[watched] = 0x5A;
  chips::Z80ReadPages pages{};
  // Each entry covers 1 KB, so 0x3C26 is byte 0x26 of page 15.
  for (std::size_t page = 0; page < pages.size(); ++page) pages[page] = memory.data() + (page << 10);
  for (const ProbeCase& c : cases) {
    // Removes the previous case's bytes, which could otherwise follow a shorter instruction as
    // leftover code.
    std::fill(memory.begin() + origin, memory.begin() + origin + 8, 0);
    std::copy(c.code.begin(), c.code.end(), memory.begin() + origin);
    const std::vector<std::uint8_t> before = memory;
    EXPECT_EQ(chips::z80_read_pc(c.registers, pages, watched), c.pc) << c.name;
    // The instruction ran on a copy: INC (HL), LDIR and the rest wrote nothing.
    EXPECT_TRUE(memory == before) << c.name;
  }
}

}  // namespace
}  // namespace plena::test
