/*
 * Checks a V9938 through its ports and its public state: interrupt and status timing, memory
 * addressing, palette and indirect writes, blinking, and the repair of out-of-range state. A bench
 * holds the chip and the clock `t`; `at` counts cycles from the start of the current frame, so
 * within a frame the tests move forward only. Timing is pinned by sampling one cycle before an
 * edge and again on it. Status reads through the port can clear flags, so some checks look at the
 * chip's fields instead.
 */
#include <gtest/gtest.h>

#include "cores/msx/v9938_fixture.hpp"

namespace plena::cores::msx {
namespace {

using test::V9938Bench;
constexpr std::uint64_t line = V9938::line_cycles;

TEST(V9938, FrameInterruptFollowsTheActiveHeight) {
  struct Case {
    std::uint8_t r9;
    std::uint32_t display_line;
    std::uint32_t interrupt_line;
  };
  // The interrupt line is the display line plus the active height: 42 + 192 = 234 with R9 bit 7
  // clear, 32 + 212 = 244 with it set.
  for (const Case c : {Case{0x00, 42, 234}, Case{0x80, 32, 244}}) {
    V9938Bench v;
    v.set(9, c.r9);
    v.finish_frame();
    EXPECT_EQ(v.chip->display_line, c.display_line);
    // Reading S0 clears the flag left by the frame just finished; otherwise the check one cycle
    // before the edge would find it still set.
    v.status(0);
    v.at(c.interrupt_line * line + 201);
    EXPECT_EQ(v.chip->status0 & 0x80, 0);
    v.at(c.interrupt_line * line + 202);
    EXPECT_EQ(v.chip->status0 & 0x80, 0x80);
    EXPECT_FALSE(v.chip->interrupt());
    // The flag is already pending, so setting the enable bit in R1 raises the interrupt with no
    // new frame event.
    v.set(1, 0x20);
    EXPECT_TRUE(v.chip->interrupt());
    EXPECT_EQ(v.status(0) & 0x80, 0x80);
    EXPECT_EQ(v.status(0) & 0x80, 0);
  }
}

TEST(V9938, LineInterruptComesEightyLinesIn) {
  V9938Bench v;
  v.set(19, 100);
  v.set(23, 20);
  v.set(0, 0x10);
  const std::uint64_t point = (42 + 80) * line + 28 + 1254;
  v.at(point - 1);
  EXPECT_FALSE(v.chip->line_irq);
  v.at(point);
  EXPECT_TRUE(v.chip->line_irq);
  EXPECT_TRUE(v.chip->interrupt());
  // Writing R0 with bit 4 clear drops it.
  v.set(0, 0x00);
  EXPECT_FALSE(v.chip->line_irq);
  EXPECT_FALSE(v.chip->interrupt());
  // Without the enable the flag stays clear, yet S1 shows the window.
  v.finish_frame();
  v.at(point - 1);
  EXPECT_EQ(v.status(1) & 1, 0);
  v.at(point);
  EXPECT_EQ(v.status(1) & 1, 1);
  EXPECT_FALSE(v.chip->line_irq);
  // The window lasts 1542 - 1254 = 288 cycles, and reading S1 inside it does not end it.
  v.at(point + 1542 - 1254 - 1);
  EXPECT_EQ(v.status(1) & 1, 1);
  v.at(point + 1542 - 1254);
  EXPECT_EQ(v.status(1) & 1, 0);
  EXPECT_EQ(v.status(1) & 0x04, 0);
  V9938Bench plus(true);
  EXPECT_EQ(plus.status(1) & 0x04, 0x04);
}

TEST(V9938, HorizontalRetraceFlag) {
  V9938Bench v;
  // adjust_h is 28 with R18 = 0: the adjusted start is 114 cycles before it.
  const std::uint64_t start = 50 * line + 28 - 114;
  v.at(start);
  EXPECT_EQ(v.status(2) & 0x20, 0x20);
  v.at(start + 311);
  EXPECT_EQ(v.status(2) & 0x20, 0x20);
  v.at(start + 312);
  EXPECT_EQ(v.status(2) & 0x20, 0);
  EXPECT_EQ(v.status(2) & 0x40, 0);
  v.at(240 * line);
  EXPECT_EQ(v.status(2) & 0x40, 0x40);
}

TEST(V9938, MemoryAddressing) {
  V9938Bench v;
  EXPECT_EQ(v.chip->palette_rgb(4), 0x2424FFu);
  EXPECT_EQ(v.chip->palette_rgb(15), 0xFFFFFFu);
  // G7 interleaves the two banks.
  v.set(0, 0x0E);
  v.write_address(1);
  v.chip->write_data(0xAB, v.t);
  // In G7 the lowest address bit picks the bank and the rest the offset: address 1 lands at
  // 0x10000 + (1 >> 1).
  EXPECT_EQ(v.chip->vram[0x10000], 0xAB);
  // A read setup at 0x3FFF in G4 wraps the address and moves R14 on.
  V9938Bench g4;
  g4.mode_g4();
  g4.chip->vram[0x3FFF] = 0x5A;
  g4.chip->write_control(0xFF, g4.t);
  g4.chip->write_control(0x3F, g4.t);
  EXPECT_EQ(g4.chip->address, 0);
  EXPECT_EQ(g4.chip->registers[14], 1);
  // The byte was fetched during the setup, before the address moved on.
  EXPECT_EQ(g4.chip->read_data(g4.t), 0x5A);
}

TEST(V9938, PaletteAndIndirectPorts) {
  V9938Bench v;
  v.set(16, 4);
  v.chip->write_palette(0x70, v.t);  // red 7, blue 0
  v.chip->write_palette(0x05, v.t);  // green 5
  EXPECT_EQ(v.chip->palette[4], 0x570);
  // Three-bit levels scale to 255: red 7 gives 0xFF, green 5 gives 0xB6.
  EXPECT_EQ(v.chip->palette_rgb(4), 0xFFB600u);
  EXPECT_EQ(v.chip->registers[16], 5);
  // R17 without its bit 7 moves on after each indirect write; R17 itself is never written.
  v.set(17, 7);
  v.chip->write_indirect(0x0F, v.t);
  v.chip->write_indirect(0xFF, v.t);
  EXPECT_EQ(v.chip->registers[7], 0x0F);
  EXPECT_EQ(v.chip->registers[8], 0xFB);
  EXPECT_EQ(v.chip->registers[17], 9);
  // The V9958's registers are ignored by a V9938.
  v.set(25, 0x08);
  EXPECT_EQ(v.chip->registers[25], 0);
}

TEST(V9938, BlinkAlternatesWithR13) {
  V9938Bench v;
  v.set(13, 0x21);  // 20 frames on, 10 off
  EXPECT_EQ(v.chip->blink_state, 1);
  for (int f = 0; f < 20; ++f) v.finish_frame();
  EXPECT_EQ(v.chip->blink_state, 0);
  for (int f = 0; f < 10; ++f) v.finish_frame();
  EXPECT_EQ(v.chip->blink_state, 1);
}

TEST(V9938, SanitizeMakesAnyStateSafe) {
  V9938Bench v;
  v.chip->registers.fill(0xFF);
  v.chip->palette.fill(0xFFFF);
  v.chip->lines = 5000;
  v.chip->next_line = 9000;
  v.chip->cmd_kind = 3;
  v.chip->status2 = 0x01;
  v.chip->cmd_budget = 1 << 30;
  v.chip->address = 0xFFFF;
  v.chip->sanitize();
  EXPECT_EQ(v.chip->registers[0], 0x7E);
  EXPECT_EQ(v.chip->registers[25], 0);
  EXPECT_EQ(v.chip->palette[3], 0x777);
  EXPECT_EQ(v.chip->lines, 262u);
  EXPECT_EQ(v.chip->next_line, 262u);
  EXPECT_EQ(v.chip->cmd_kind, 0);
  EXPECT_EQ(v.chip->status2, 0x0C);
  EXPECT_EQ(v.chip->cmd_budget, V9938::line_budget);
  EXPECT_EQ(v.chip->address, 0x3FFF);
  // The repaired state must also run: these frames would expose a line counter or command left out
  // of range.
  for (int f = 0; f < 3; ++f) v.finish_frame();
}

}  // namespace
}  // namespace plena::cores::msx
