/*
 * Tests the V9938 command engine: fills, copies, lines, searches, single points and transfers
 * through the CPU. Each test sets a screen mode, loads the operands and starts the command with
 * issue, then lets lines pass to give the engine time or feeds it through R44 and S7. Results are
 * checked in VRAM, in the status registers and in the operand registers the command leaves behind.
 * In G4 a row is 128 bytes and the left pixel of a byte is its high nibble.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "cores/msx/v9938_fixture.hpp"

namespace plena::cores::msx {
namespace {

using test::V9938Bench;

// Fields left out are 0 and are still written, so nothing remains from the command before.
struct Command {
  std::int32_t sx = 0, sy = 0, dx = 0, dy = 0, nx = 0, ny = 0;
  std::uint8_t clr = 0, arg = 0;
};

// Loads R32-R45 and starts the command with R46.
void issue(V9938Bench& v, const Command& c, std::uint8_t cmd) {
  // Word i goes to R32 + 2 * i, low byte first: dy, at index 3, lands in R38 and R39. This order
  // must match the registers.
  const std::array<std::int32_t, 6> words{c.sx, c.sy, c.dx, c.dy, c.nx, c.ny};
  for (std::size_t i = 0; i < words.size(); ++i) {
    v.set(32 + 2 * static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(words[i]));
    v.set(33 + 2 * static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(words[i] >> 8));
  }
  v.set(44, c.clr);
  v.set(45, c.arg);
  // Must come last, since this write starts the command with whatever operands are loaded.
  v.set(46, cmd);
}

bool busy(V9938Bench& v) { return (v.status(2) & 0x01) != 0; }

// A G4 chip a line into its frame, so the engine has a budget.
V9938Bench g4() {
  V9938Bench v;
  v.mode_g4();
  v.lines(1);
  return v;
}

TEST(V9938Commands, NyZeroDrawsAThousandRows) {
  V9938Bench v = g4();
  issue(v, {.dx = 0, .dy = 0, .nx = 2, .ny = 0, .clr = 0x77}, 0xC0);  // HMMV
  // The limit of 200 lines turns a command that never ends into a failure instead of a hang.
  for (int i = 0; i < 200 && busy(v); ++i) v.lines(1);
  EXPECT_FALSE(busy(v));
  // Row 1023 is the last of 1024, so NY = 0 counts as 1024. Two G4 pixels are one byte, which
  // leaves the next byte at 0.
  EXPECT_EQ(v.chip->vram[1023 * 128], 0x77);
  EXPECT_EQ(v.chip->vram[1023 * 128 + 1], 0x00);
  EXPECT_EQ(v.chip->registers[38] | v.chip->registers[39] << 8, 1023);
  EXPECT_EQ(v.chip->registers[42] | v.chip->registers[43] << 8, 0);
}

TEST(V9938Commands, AFullScreenFillTakesOverFourFrames) {
  V9938Bench v = g4();
  issue(v, {.nx = 256, .ny = 212, .clr = 0x44}, 0xC0);
  // The fill writes 212 * 128 = 27136 bytes and ends between 1085 and 1095 lines, about 25 bytes a
  // line. Four frames of 262 lines are only 1048.
  v.lines(1085);
  EXPECT_TRUE(busy(v));
  v.lines(10);
  EXPECT_FALSE(busy(v));
  EXPECT_TRUE(
      std::all_of(v.chip->vram.begin(), v.chip->vram.begin() + 212 * 128, [](std::uint8_t b) { return b == 0x44; }));
  EXPECT_EQ(v.chip->vram[212 * 128], 0);
  // Rows ran down from NY: the destination y ends one beyond the last row.
  EXPECT_EQ(v.chip->registers[38], 212);
}

TEST(V9938Commands, SearchRunsOffTheLeftEdge) {
  V9938Bench v = g4();
  issue(v, {.sx = 10, .sy = 5, .clr = 9, .arg = 0x04}, 0x60);  // SRCH leftwards
  v.lines(1);
  EXPECT_FALSE(busy(v));
  EXPECT_EQ(v.status(2) & 0x10, 0);
  // Not found: x has gone from 10 down past 0 to -1, which is 0x1FF in nine bits.
  EXPECT_EQ(v.status(8) | (v.status(9) & 1) << 8, 0x1FF);
  // A colour that is there is found where it lies.
  v.chip->vram[5 * 128 + 2] = 0x09;  // x = 5 holds 9
  issue(v, {.sx = 10, .sy = 5, .clr = 9, .arg = 0x04}, 0x60);
  v.lines(1);
  EXPECT_EQ(v.status(2) & 0x10, 0x10);
  EXPECT_EQ(v.status(8), 5);
}

TEST(V9938Commands, LineWithNxZeroPlotsOnePoint) {
  V9938Bench v = g4();
  issue(v, {.dx = 4, .dy = 3, .nx = 0, .ny = 0, .clr = 0x0C}, 0x70);
  v.lines(1);
  EXPECT_FALSE(busy(v));
  // Pixel x = 4 is the high nibble of byte 2, hence 0xC0. NX counts steps, so 0 still plots the
  // starting point.
  EXPECT_EQ(v.chip->vram[3 * 128 + 2], 0xC0);
  EXPECT_EQ(std::count_if(v.chip->vram.begin(), v.chip->vram.end(), [](std::uint8_t b) { return b != 0; }), 1);
  // A diagonal of four points, long side x.
  issue(v, {.dx = 0, .dy = 10, .nx = 3, .ny = 3, .clr = 0x01}, 0x70);
  v.lines(1);
  for (std::uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(v.chip->vram[(10 + i) * 128 + i / 2], i % 2 == 0 ? 0x10 : 0x01) << i;
  }
  // A line leaves DY on its last point, 10 + 3, not one row beyond it as the fill does.
  EXPECT_EQ(v.chip->registers[38], 13);
}

TEST(V9938Commands, TransparentOperationsSkipColourZero) {
  V9938Bench v = g4();
  std::fill(v.chip->vram.begin(), v.chip->vram.begin() + 0x1000, 0x5A);
  const auto before = v.chip->vram;
  issue(v, {.dx = 0, .dy = 0, .nx = 16, .ny = 8, .clr = 0}, 0x88);  // LMMV TIMP
  v.lines(12);
  EXPECT_FALSE(busy(v));
  EXPECT_EQ(v.chip->vram, before);
  issue(v, {.dx = 0, .dy = 0, .nx = 2, .ny = 1, .clr = 0x0F}, 0x83);  // LMMV EOR
  v.lines(1);
  // Both pixels are XORed with 15: 0x5A ^ 0xFF = 0xA5.
  EXPECT_EQ(v.chip->vram[0], 0xA5);
}

TEST(V9938Commands, LmmcTakesTheStartColourAndFiveWrites) {
  V9938Bench v = g4();
  issue(v, {.dx = 0, .dy = 0, .nx = 3, .ny = 2, .clr = 1}, 0xB0);
  // The 3 by 2 rectangle needs six colours. The start takes 1 from R44, and each later write to
  // R44 supplies one more pixel, so the command ends with the fifth.
  for (std::uint8_t c = 2; c <= 6; ++c) {
    EXPECT_TRUE(busy(v));
    EXPECT_EQ(v.status(2) & 0x80, 0x80);
    v.set(44, c);
  }
  EXPECT_FALSE(busy(v));
  // The transfer flag stays set even after the command has finished.
  EXPECT_EQ(v.status(2) & 0x80, 0x80);
  EXPECT_EQ(v.chip->vram[0], 0x12);
  EXPECT_EQ(v.chip->vram[1] & 0xF0, 0x30);
  EXPECT_EQ(v.chip->vram[128], 0x45);
  EXPECT_EQ(v.chip->vram[129] & 0xF0, 0x60);
  EXPECT_EQ(v.chip->registers[38], 2);
}

TEST(V9938Commands, LmcmHandsPixelsThroughS7) {
  V9938Bench v = g4();
  v.chip->vram[0] = 0x9A;
  issue(v, {.sx = 0, .sy = 0, .nx = 2, .ny = 1}, 0xA0);
  EXPECT_EQ(v.status(2) & 0x81, 0x81);
  // Each read of S7 takes one pixel and fetches the next, so the order of these reads matters; the
  // second one ends the command.
  EXPECT_EQ(v.status(7), 0x09);
  EXPECT_EQ(v.status(7), 0x0A);
  EXPECT_FALSE(busy(v));
}

TEST(V9938Commands, PointAndPsetInG7) {
  V9938Bench v;
  v.set(0, 0x0E);
  v.set(1, 0x40);
  v.lines(1);
  issue(v, {.dx = 3, .dy = 2, .clr = 0xE3}, 0x50);  // PSET
  // G7 splits its bytes over two 64 KB halves. Pixel (3, 2) is byte 2 * 256 + 3 = 515; being odd
  // it lies in the upper half, at 515 / 2 = 257.
  EXPECT_EQ(v.chip->vram[0x10000 | (2 * 128) | 1], 0xE3);
  issue(v, {.sx = 3, .sy = 2}, 0x40);  // POINT
  EXPECT_EQ(v.status(7), 0xE3);
  EXPECT_FALSE(busy(v));
}

TEST(V9938Commands, CopiesMoveRectangles) {
  V9938Bench v = g4();
  for (std::uint32_t i = 0; i < 4; ++i) v.chip->vram[i] = static_cast<std::uint8_t>(0x10 + i);
  issue(v, {.sx = 0, .sy = 0, .dx = 0, .dy = 100, .nx = 8, .ny = 1}, 0xD0);  // HMMM
  v.lines(1);
  EXPECT_EQ(v.chip->vram[100 * 128 + 3], 0x13);
  issue(v, {.sx = 2, .sy = 0, .dx = 10, .dy = 50, .nx = 2, .ny = 1}, 0x90);  // LMMM, pixels 2 and 3
  v.lines(1);
  // Pixels 2 and 3 are source byte 1, holding 0x11, and x = 10 is byte 5 of the row.
  EXPECT_EQ(v.chip->vram[50 * 128 + 5], 0x11);
  issue(v, {.sy = 100, .dx = 250, .dy = 120, .ny = 1}, 0xE0);  // YMMM from x 250 to the edge
  v.lines(1);
  EXPECT_EQ(v.chip->vram[120 * 128 + 125], v.chip->vram[100 * 128 + 125]);
  EXPECT_FALSE(busy(v));
}

TEST(V9938Commands, NothingHappensOutsideTheBitmapModes) {
  V9938Bench v;
  v.set(1, 0x40);  // G1
  v.lines(1);
  issue(v, {.nx = 16, .ny = 16, .clr = 0xFF}, 0xC0);
  v.lines(2);
  EXPECT_EQ(v.status(2) & 0x01, 0);
  EXPECT_TRUE(std::all_of(v.chip->vram.begin(), v.chip->vram.end(), [](std::uint8_t b) { return b == 0; }));
  // The V9958 runs it there as screen type 4 when R25 bit 6 asks for it.
  V9938Bench plus(true);
  plus.set(1, 0x40);
  plus.set(25, 0x40);
  plus.lines(1);
  issue(plus, {.dx = 0, .dy = 1, .nx = 4, .ny = 1, .clr = 0xAB}, 0xC0);
  plus.lines(1);
  // Here a row is 256 consecutive bytes, one per pixel, without the split of G7: the last of the
  // four pixels in row 1 is byte 256 + 3.
  EXPECT_EQ(plus.chip->vram[256 + 3], 0xAB);
}

}  // namespace
}  // namespace plena::cores::msx
