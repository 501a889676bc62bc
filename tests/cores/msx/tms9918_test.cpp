/*
 * Tests the TMS9918's frame timing, sprite scan, VRAM read delay and picture rows at exact cycles.
 * Registers are loaded through the control port with a time stamp, run_to carries the chip
 * forward, and the tests then read the status or the finished frame. Times only go forward within
 * a test, and pixels are compared with palette entries.
 */
#include <gtest/gtest.h>

#include "cores/msx/tms9918.hpp"

namespace plena::cores::msx {
namespace {

constexpr std::uint64_t line = Tms9918::line_cycles;

// The value goes first; the second byte has bit 7 set, which makes the pair a register write
// instead of an address.
void set(Tms9918& vdp, std::uint32_t r, std::uint8_t value, std::uint64_t t = 0) {
  vdp.write_control(value, t);
  vdp.write_control(static_cast<std::uint8_t>(0x80 | r), t);
}

Tms9918 chip(bool pal) {
  TmsParams params;
  params.pal = pal ? 1 : 0;
  Tms9918 vdp(params);
  vdp.power_on();
  return vdp;
}

TEST(Tms9918, FrameLengthAndInterruptPoint) {
  struct Case {
    bool pal;
    std::uint64_t frame;
    std::uint64_t interrupt_line;
  };
  for (const Case c : {Case{false, 358416, 227}, Case{true, 428184, 254}}) {
    Tms9918 vdp = chip(c.pal);
    vdp.run_to(c.frame - 1);
    EXPECT_EQ(vdp.frames, 0u);
    vdp.run_to(c.frame);
    EXPECT_EQ(vdp.frames, 1u);
    // Reading the status clears the flag raised during the first frame; otherwise the check one
    // cycle before the interrupt point would fail.
    vdp.read_status(c.frame);
    vdp.run_to(c.frame + c.interrupt_line * line + 201);
    EXPECT_EQ(vdp.status & 0x80, 0);
    vdp.run_to(c.frame + c.interrupt_line * line + 202);
    EXPECT_EQ(vdp.status & 0x80, 0x80);
    // The flag is up, but without R1 bit 5 there is no interrupt.
    EXPECT_FALSE(vdp.interrupt());
    set(vdp, 1, 0x20, c.frame + c.interrupt_line * line + 202);
    EXPECT_TRUE(vdp.interrupt());
  }
}

// Sprites at the attribute table 0x1B00, pattern 0 (at 0x3800) a full row.
struct SpriteScreen {
  Tms9918 vdp = chip(false);
  // R5 gives 0x36 * 0x80 = 0x1B00 and R6 gives 7 * 0x800 = 0x3800. R7 makes the backdrop colour 1,
  // the colour expected wherever no sprite is drawn.
  SpriteScreen() {
    set(vdp, 1, 0x40);
    set(vdp, 5, 0x36);
    set(vdp, 6, 0x07);
    set(vdp, 7, 0x01);
    for (std::uint32_t r = 0; r < 8; ++r) vdp.vram[0x3800 + r] = 0xFF;
  }
  void sprite(std::uint32_t i, std::uint8_t y, std::uint8_t x, std::uint8_t colour) {
    vdp.vram[0x1B00 + 4 * i] = y;
    vdp.vram[0x1B00 + 4 * i + 1] = x;
    vdp.vram[0x1B00 + 4 * i + 3] = colour;
  }
  // The finished picture at active line y, active pixel x (borders 16 and 24).
  std::uint32_t pixel(std::uint32_t y, std::uint32_t x) const { return vdp.frame()[(24 + y) * vdp.width() + 16 + x]; }
  void finish_frame() { vdp.run_to(vdp.frame_start + vdp.frame_length()); }
};

TEST(Tms9918, FifthSpriteIsReported) {
  SpriteScreen s;
  for (std::uint32_t i = 0; i < 5; ++i) s.sprite(i, 49, static_cast<std::uint8_t>(40 * i), 2 + i);
  s.sprite(5, 208, 0, 15);
  s.vdp.run_to((35 + 51) * line);
  EXPECT_EQ(s.vdp.read_status((35 + 51) * line), 0x40 | 4);
  s.finish_frame();
  EXPECT_EQ(s.pixel(50, 120), s.vdp.palette()[5]);
  EXPECT_EQ(s.pixel(50, 160), s.vdp.palette()[1]);
}

TEST(Tms9918, SpriteEndAndWrap) {
  SpriteScreen s;
  s.sprite(0, 255, 10, 6);
  s.sprite(1, 208, 50, 7);
  s.sprite(2, 0, 90, 8);
  s.finish_frame();
  // Y = 255 shows its row 0 on active line 0; the 208 entry hides itself and what follows.
  EXPECT_EQ(s.pixel(0, 10), s.vdp.palette()[6]);
  EXPECT_EQ(s.pixel(8, 10), s.vdp.palette()[1]);
  EXPECT_EQ(s.pixel(1, 90), s.vdp.palette()[1]);
  // The low five bits hold the number of the entry that ended the scan.
  EXPECT_EQ(s.vdp.status & 0x1F, 1);
}

TEST(Tms9918, ReadJustBeforeTheRefillGetsTheNewByte) {
  for (const std::uint64_t early : {9u, 10u}) {
    Tms9918 vdp = chip(false);
    vdp.vram[0x0123] = 0x77;
    vdp.write_control(0x23, 1000);
    vdp.write_control(0x01, 1000);
    ASSERT_TRUE(vdp.pending);
    const std::uint64_t due = vdp.pending_at;
    // The new byte is already visible 9 cycles before the refill is due; at 10 cycles the old
    // buffer, 0, is returned.
    EXPECT_EQ(vdp.read_data(due - early), early == 9 ? 0x77 : 0x00) << early;
  }
}

TEST(Tms9918, PictureRowsShowFrameLines11To250) {
  Tms9918 vdp = chip(false);
  set(vdp, 7, 0x04);
  // Each pair of writes straddles a line's draw time by one cycle. Row 0 thus shows colour 6 and
  // row 1 colour 8, while row 239, which is 250 - 11, still shows 9.
  const auto draw_time = [](std::uint64_t l) { return l * line + 258; };
  set(vdp, 7, 0x06, draw_time(11) - 1);
  set(vdp, 7, 0x08, draw_time(11) + 1);
  set(vdp, 7, 0x09, draw_time(250) - 1);
  set(vdp, 7, 0x0A, draw_time(250) + 1);
  vdp.run_to(vdp.frame_length());
  EXPECT_EQ(vdp.frame()[0], vdp.palette()[6]);
  EXPECT_EQ(vdp.frame()[vdp.width()], vdp.palette()[8]);
  EXPECT_EQ(vdp.frame()[239 * vdp.width()], vdp.palette()[9]);
}

}  // namespace
}  // namespace plena::cores::msx
