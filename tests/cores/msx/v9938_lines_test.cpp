#include <gtest/gtest.h>

#include "cores/msx/v9938_fixture.hpp"

namespace plena::cores::msx {
namespace {

using test::V9938Bench;

TEST(V9938Lines, NineSpritesOnALineDrawEight) {
  V9938Bench v;
  v.mode_g4();
  v.set(5, 0xEF);  // attributes at 0x7600, colours at 0x7400
  v.set(6, 0x0F);  // patterns at 0x7800
  auto& vram = v.chip->vram;
  for (std::uint32_t r = 0; r < 8; ++r) vram[0x7800 + r] = 0xFF;
  for (std::uint32_t i = 0; i < 9; ++i) {
    vram[0x7600 + 4 * i] = 99;
    vram[0x7600 + 4 * i + 1] = static_cast<std::uint8_t>(i * 24);
    for (std::uint32_t r = 0; r < 16; ++r) vram[0x7400 + 16 * i + r] = static_cast<std::uint8_t>(i + 1);
  }
  vram[0x7600 + 4 * 9] = 216;
  v.at(143 * V9938::line_cycles);
  EXPECT_EQ(v.status(0), 0x40 | 8);
  v.finish_frame();
  for (std::uint32_t i = 0; i < 9; ++i) {
    const std::uint32_t expected = i < 8 ? v.chip->palette_rgb(i + 1) : v.chip->palette_rgb(0);
    EXPECT_EQ(v.pixel(142, 2 * i * 24), expected) << i;
    EXPECT_EQ(v.pixel(142, 2 * i * 24 + 15), expected) << i;
  }
  // The line above has none of them.
  EXPECT_EQ(v.pixel(141, 0), v.chip->palette_rgb(0));
}

TEST(V9938Lines, OverlappingSpritesCollide) {
  V9938Bench v;
  v.mode_g4();
  v.set(5, 0xEF);
  v.set(6, 0x0F);
  auto& vram = v.chip->vram;
  vram[0x7800] = 0x81;
  for (std::uint32_t i = 0; i < 2; ++i) {
    vram[0x7600 + 4 * i] = 9;
    vram[0x7600 + 4 * i + 1] = static_cast<std::uint8_t>(20 + 7 * i);
    vram[0x7400 + 16 * i] = 5;
  }
  vram[0x7608] = 216;
  v.finish_frame();
  EXPECT_EQ(v.status(0) & 0x20, 0x20);
  EXPECT_EQ(v.status(3), 27 + 12);
  EXPECT_EQ(v.status(5), 10 + 8);
  EXPECT_EQ(v.status(3), 0);
}

TEST(V9938Lines, YjkOnlyOnTheV9958) {
  for (const bool plus : {false, true}) {
    V9938Bench v(plus);
    v.set(0, 0x0E);  // G7
    v.set(1, 0x40);
    v.set(25, 0x08);
    auto& vram = v.chip->vram;
    vram[0] = 0x81;        // Y 16, K low bits 1
    vram[0x10000] = 0x80;  // K high bits 0
    vram[1] = 0x82;        // J low bits 2
    vram[0x10001] = 0x80;
    v.finish_frame();
    // YJK: red 18, green 17, blue 19 of 31; G7: the byte 0x81 is green 4, red 0, blue 1.
    EXPECT_EQ(v.pixel(42, 0), plus ? 0x948C9Cu : 0x009249u) << plus;
  }
}

TEST(V9938Lines, G5ColourZeroShowsItsColumnsBorder) {
  V9938Bench v;
  v.set(0, 0x08);  // G5
  v.set(1, 0x40);
  v.set(7, 0x0E);  // bits 3-2: 3, bits 1-0: 2
  v.finish_frame();
  EXPECT_EQ(v.pixel(50, 10), v.chip->palette_rgb(3));
  EXPECT_EQ(v.pixel(50, 11), v.chip->palette_rgb(2));
  v.set(8, 0x20);  // TP: colour 0 is itself
  v.finish_frame();
  EXPECT_EQ(v.pixel(50, 10), v.chip->palette_rgb(0));
}

TEST(V9938Lines, VerticalScrollMovesGlyphRowsInText1) {
  V9938Bench v;
  v.set(1, 0x50);  // T1
  v.set(4, 0x01);  // patterns at 0x800
  v.set(7, 0xF4);
  auto& vram = v.chip->vram;
  vram[0] = 1;
  vram[40] = 2;
  vram[0x800 + 8 + 3] = 0xFC;  // only row 3 of character 1 is lit
  const std::uint32_t lit = v.chip->palette_rgb(15);
  const std::uint32_t unlit = v.chip->palette_rgb(4);
  v.finish_frame();
  EXPECT_EQ(v.pixel(42, 18), unlit);
  EXPECT_EQ(v.pixel(45, 18), lit);
  v.set(23, 5);
  v.finish_frame();
  // Line 6 reads glyph row (6 + 5) & 7 = 3, still of the first character row.
  EXPECT_EQ(v.pixel(48, 18), lit);
  EXPECT_EQ(v.pixel(45, 18), unlit);
}

}  // namespace
}  // namespace plena::cores::msx
