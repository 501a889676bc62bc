/*
 * Sets up a ZX81 machine by hand and checks what opcode fetches, memory accesses and port accesses
 * do to it. The fetch tests pass explicit T-state times, then compare the value handed to the CPU
 * with the pixels drawn or with the interrupt line. The bus tests go through the machine's bus,
 * and in the memory map test the order of steps counts: the program counter, generator flag, key
 * rows and tape level set by one step decide what the next read returns.
 */
#include <gtest/gtest.h>

#include "zx81_test_machine.hpp"

namespace plena::cores::zx81_ace::test {
namespace {

// A machine in the middle of TV line 100 (picture row 92 with the default borders), with
// a line counter of 3 and no line pulse due before the line's end.
std::unique_ptr<Zx81Machine> mid_line() {
  auto m = zx81_with_rom({});
  // Adding the page number makes equal offsets in different pages differ, so a wrong character set
  // shows up: 0x1F33 holds 0x84 but 0x1D33 holds 0x82.
  for (std::size_t i = 0; i < m->rom.size(); ++i) m->rom[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
  m->tv_line = 100;
  m->line_start = 100'000;
  m->next_hsync = 100'000 + 300;
  m->line_counter = 3;
  return m;
}

std::vector<std::uint32_t> row_of(const Zx81Machine& m, std::uint32_t row) {
  const auto* first = m.draw_buffer.data() + static_cast<std::size_t>(row) * m.width;
  return {first, first + m.width};
}

TEST(Zx81FetchTest, CharacterFetchesDrawFromTheCharacterSetAndRunAsNop) {
  struct Case {
    const char* what;
    std::uint16_t address;
    std::uint8_t byte;
    std::uint16_t refresh;
    bool halted;
    int pattern;  // ROM address of the pattern, ~address for inverted, -1 none, -2 all black
  };
  // The pattern address comes from the refresh address's high byte, the low six bits of the code
  // times 8, and the line counter: 0x1E00 + 0x26 * 8 + 3 = 0x1F33. Bit 7 of the code (0xA6) only
  // inverts the pattern.
  const Case cases[] = {
      {"character", 0xC000, 0x26, 0x1E05, false, 0x1F30 + 3},
      {"inverse", 0xC000, 0xA6, 0x1E05, false, ~(0x1F30 + 3)},
      {"other character set", 0xC001, 0x26, 0x1C44, false, 0x1D30 + 3},
      {"refresh above 0x3FFF", 0xC000, 0x26, 0x4005, false, -2},
      {"HALT is executed", 0xC000, 0x76, 0x1E05, false, -1},
      {"below 0x8000", 0x4000, 0x26, 0x1E05, false, -1},
      {"halt cycle", 0xC000, 0x26, 0x1E05, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = mid_line();
    m->ram[c.address & 0x3FFF] = c.byte;
    m->cpu.halted = c.halted;
    const auto got = m->fetch_opcode(c.address, c.refresh, m->line_start + 40);
    const bool shown = c.pattern != -1;
    EXPECT_EQ(got.value, shown ? 0x00 : c.byte);
    EXPECT_EQ(got.wait, 0U);
    m->render_line(m->line_start + 208);
    const auto row = row_of(*m, 92);
    std::uint8_t pattern = 0;
    if (c.pattern == -2) pattern = 0xFF;
    if (c.pattern >= 0) pattern = m->rom[c.pattern];
    // Inverted cases store the complement of the address, which is far below -2; a second
    // complement gives the address back.
    if (c.pattern < -2) pattern = static_cast<std::uint8_t>(~m->rom[~c.pattern]);
    // 40 T-states in, the character's first pixel is 44 T-states (TV column 88) in.
    for (std::uint32_t x = 0; x < m->width; ++x) {
      // Two pixels pass per T-state and the picture starts at TV column 40, so TV column 88 is
      // picture column 48.
      const bool in_cell = x >= 48 && x < 56;
      const bool black = in_cell && ((pattern >> (7 - (x - 48))) & 1) != 0;
      ASSERT_EQ(row[x], black ? 0U : Zx81Machine::white) << "column " << x;
    }
  }
}

// The idle loop and the NMI handler both lie in ROM, so the character codes filling RAM are never
// fetched as opcodes.
TEST(Zx81FetchTest, RamNeverRunAsCodeLeavesThePictureWhite) {
  auto m = zx81_with_rom(assembled(R"(
        org 0
        di
        ld sp, 0x8000
        out (0xFE), a
idle:   jr idle
        org 0x66
        retn
)"));
  std::fill(m->ram.begin(), m->ram.end(), 0x26);
  m->run_frame();
  m->run_frame();
  EXPECT_TRUE(
      std::all_of(m->picture().begin(), m->picture().end(), [](std::uint32_t p) { return p == Zx81Machine::white; }));
}

TEST(Zx81FetchTest, RefreshBitSixDrivesTheInterruptLine) {
  auto m = zx81_with_rom({});
  m->fetch_opcode(0x0000, 0x1E3F, 10);
  EXPECT_TRUE(m->int_line);
  m->fetch_opcode(0x0000, 0x1E40, 14);
  EXPECT_FALSE(m->int_line);
  // 0x80 sets bit 7 but leaves bit 6 clear, so the line must become active again.
  m->fetch_opcode(0x0000, 0x1E80, 18);
  EXPECT_TRUE(m->int_line);
}

TEST(Zx81BusTest, OneKilobyteMemoryMapAndPorts) {
  auto m = zx81_with_rom({}, 0x0400);
  m->rom[0] = 0x3E;
  Zx81Bus& bus = m->bus;
  // With 1 KB fitted, RAM repeats every 0x400 bytes, so 0x4400 and 0xC000 both reach its first
  // byte. The 8 KB ROM also repeats, and writes aimed at its copies must change nothing.
  bus.write_memory(0x4400, 0x5A, 0);
  EXPECT_EQ(m->ram[0], 0x5A);
  EXPECT_EQ(bus.read_memory(0x4000, 0).value, 0x5A);
  EXPECT_EQ(bus.read_memory(0xC000, 0).value, 0x5A);
  bus.write_memory(0x2000, 0x11, 0);
  bus.write_memory(0x8000, 0x22, 0);
  EXPECT_EQ(m->rom[0], 0x3E);
  EXPECT_EQ(bus.read_memory(0xA000, 0).value, 0x3E);
  EXPECT_EQ(bus.read_memory(0x2000, 0).value, 0x3E);

  m->nmi_generator = true;  // keeps the reads from starting a sync
  // A read from the ROM outside its keyboard routine (a BREAK test) is no program's.
  EXPECT_EQ(bus.read_port(0x7FFE, 90).value, 0x7F);
  EXPECT_EQ(m->rows_read, 0x00);
  m->cpu.pc = 0x4100;  // machine code in RAM reads the keys itself
  EXPECT_EQ(bus.read_port(0xFEFE, 100).value, 0x7F);
  m->rows[0] = 0x01;  // shift, on the row that A8 low selects
  EXPECT_EQ(bus.read_port(0xFEFE, 120).value, 0x7E);
  EXPECT_EQ(bus.read_port(0xFDFE, 140).value, 0x7F);
  // Rows 0 and 1 were selected by A8 and A9 low, so their bits add up to 0x03.
  EXPECT_EQ(m->rows_read, 0x03);
  m->rows[0] = 0;
  m->tape.level = true;
  m->sync_tape(150);
  EXPECT_EQ(bus.read_port(0xFEFE, 160).value, 0xFF);

  m->nmi_generator = false;
  // A0 is high here, so this is no keyboard read and starts no sync; the next read has A0 low and
  // does.
  EXPECT_EQ(bus.read_port(0xFEFF, 200).value, 0xFF);
  EXPECT_FALSE(m->vsync);
  EXPECT_EQ(bus.read_port(0xFEFE, 220).value, 0xFF);
  EXPECT_TRUE(m->vsync);
  EXPECT_EQ(m->vsync_start, 220U);
}

TEST(Zx81BusTest, PortWritesSwitchTheGenerator) {
  struct Case {
    std::uint16_t port;
    bool before;
    bool after;
  };
  // A0 low switches the generator on and A1 low switches it off. 0xFC has both low, and off must
  // win; 0xFF has neither low and keeps either state.
  for (const Case c : {Case{0x00FE, false, true}, Case{0x00FD, true, false}, Case{0x00FC, true, false},
                       Case{0x00FF, true, true}, Case{0x00FF, false, false}}) {
    auto m = zx81_with_rom({});
    m->nmi_generator = c.before;
    m->bus.write_port(c.port, 0, 50);
    EXPECT_EQ(m->nmi_generator, c.after) << std::hex << c.port;
  }
}

TEST(Zx81BusTest, InStaysElevenTStates) {
  auto m = zx81_with_rom(assembled(R"(
        org 0
        in a, (0xFE)
        out (0xFF), a
)"));
  m->nmi_generator = true;
  // Asking for one tick still completes a whole instruction, so the clock shows the full 11
  // T-states of IN, then of OUT.
  m->run_ticks(1);
  EXPECT_EQ(m->cpu.tstates, 11U);
  m->run_ticks(1);
  EXPECT_EQ(m->cpu.tstates, 22U);
}

}  // namespace
}  // namespace plena::cores::zx81_ace::test
