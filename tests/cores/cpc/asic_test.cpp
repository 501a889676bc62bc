/*
 * Checks the Plus machines' ASIC: its unlock sequence, register page, sprites, raster and DMA
 * interrupts, split screen and snapshot chunk. Some tests drive a bare Asic, which needs
 * power_on() first, with offsets relative to the page. Others use a whole machine, where the page
 * answers at 0x4000 once it is unlocked and mapped, so offset 0x2800 is address 0x6800. Timed
 * tests step the video with catch_up_video until the beam reaches the wanted place.
 */
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "cores/cpc/machine_fixture.hpp"

namespace plena::cores::cpc {
namespace {

using test::make_machine;
using test::Model;

const std::vector<std::uint8_t> unlock_bytes = {0x00, 0xFF, 0x77, 0xB3, 0x51, 0xA8, 0xD4, 0x62,
                                                0x39, 0x9C, 0x46, 0x2B, 0x15, 0x8A, 0xCD};

// Sends the bytes to port 0xBC00 of a new machine, so no unlock progress carries over from one
// call to the next.
bool unlocks(std::vector<std::uint8_t> bytes) {
  auto machine = make_machine(Model::plus6128);
  for (std::uint8_t value : bytes) machine->write_port(0xBC00, value, 0);
  return machine->asic.unlocked;
}

TEST(CpcAsic, UnlockSequence) {
  EXPECT_TRUE(unlocks(unlock_bytes));
  // A stray byte ahead of the sequence must not stop it from being recognised.
  std::vector<std::uint8_t> leading{0xFF};
  leading.insert(leading.end(), unlock_bytes.begin(), unlock_bytes.end());
  EXPECT_TRUE(unlocks(leading));
  std::vector<std::uint8_t> repeated = unlock_bytes;
  // The copy goes in just before the 0x77 already at index 2, so that byte arrives twice in a row
  // and the sequence still counts.
  repeated.insert(repeated.begin() + 2, 0x77);
  EXPECT_TRUE(unlocks(repeated));
  // The full sequence unlocks first. It is then sent again with its last byte changed to 0xEE,
  // which must lock the ASIC again.
  std::vector<std::uint8_t> locking = unlock_bytes;
  locking.push_back(0);
  locking.insert(locking.end(), unlock_bytes.begin() + 1, unlock_bytes.end() - 1);
  locking.push_back(0xEE);
  EXPECT_FALSE(unlocks(locking));
  std::vector<std::uint8_t> broken = unlock_bytes;
  broken[5] = 0x42;
  EXPECT_FALSE(unlocks(broken));
}

TEST(CpcAsic, LockedRmr2ValueIsAModeWrite) {
  auto machine = make_machine(Model::plus6128);
  // A value other than zero, so that the reset by the mode write below can be seen.
  machine->gate_array.line_counter = 30;
  // While locked, 0xB8 is taken as a mode and ROM write: bits 0-1 give mode 0, bit 2 clear leaves
  // the lower ROM on, bit 3 set turns the upper ROM off, and bit 4 set clears the line counter.
  machine->write_port(0x7F00, 0xB8, 0);
  EXPECT_EQ(machine->asic.rmr2, 0);
  EXPECT_FALSE(machine->asic_page_mapped);
  EXPECT_EQ(machine->gate_array.requested_mode, 0);
  EXPECT_TRUE(machine->gate_array.lower_rom_enabled);
  EXPECT_FALSE(machine->gate_array.upper_rom_enabled);
  EXPECT_EQ(machine->gate_array.line_counter, 0);
}

TEST(CpcAsic, PageStorageRules) {
  Asic asic;
  asic.power_on();
  struct Row {
    std::uint16_t offset;
    std::uint8_t value;
    std::uint8_t stored;
  };
  // What is stored can differ from what is written. Sprite pixels keep four bits (0x12 becomes
  // 0x02), and a position high byte whose low two bits are both set is stored as 0xFF, which
  // extends the sign. Offsets 0x1000 and 0x3000 store 0.
  const Row rows[] = {{0x0000, 0x12, 0x02}, {0x2001, 0x07, 0xFF}, {0x2009, 0x02, 0x02}, {0x2003, 0x03, 0xFF},
                      {0x2002, 0x99, 0x99}, {0x2401, 0xAB, 0x0B}, {0x2400, 0xAB, 0xAB}, {0x5000 - 0x4000, 7, 0},
                      {0x2808, 0x12, 0x3F}, {0x2C02, 0x44, 0x44}, {0x3000, 0x55, 0x00}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.offset);
    asic.write(row.offset, row.value);
    EXPECT_EQ(asic.page[row.offset], row.stored);
  }
  // Writing any of the four magnification addresses of a sprite shows at the others: 0xF5 at
  // 0x2006 reads as 0x05 at 0x2004 and 0x2007.
  asic.write(0x2006, 0xF5);
  EXPECT_EQ(asic.page[0x2004], 0x05);
  EXPECT_EQ(asic.page[0x2007], 0x05);
  // The rows left 0xAB at 0x2400 (red A, blue B) and 0x0B at 0x2401 (green B). Doubling each digit
  // gives 0xAABBBB.
  EXPECT_EQ(asic.palette_colour[0], 0xAABBBBu);
  // The result tells the caller what changed: 1 for a new value at 0x2800, 0 when the same value
  // is written again, 2 for 0x2804.
  EXPECT_EQ(asic.write(0x2800, 5), 1);
  EXPECT_EQ(asic.write(0x2800, 5), 0);
  EXPECT_EQ(asic.write(0x2804, 0x10), 2);
  EXPECT_EQ(asic.write(0x2801, 9), 0);
}

TEST(CpcAsic, SpriteClippedAtTheLeftEdge) {
  Asic asic;
  asic.power_on();
  std::fill_n(asic.page.begin(), 256, 1);
  asic.write(0x2422, 0xFF);  // sprite colour 1 white
  asic.write(0x2423, 0x0F);
  // With the high byte stored as 0xFF, the position is 0xFFF8, or -8 as a signed 16-bit value.
  asic.write(0x2000, 0xF8);  // X = -8
  asic.write(0x2001, 0x03);
  asic.write(0x2004, 0x05);
  std::array<std::uint32_t, 16> line{};
  asic.render_sprites(line, 0, 0);
  // Eight of the sixteen columns lie left of the screen, so the visible half covers x 0 to 7.
  for (unsigned x = 0; x < 16; ++x) EXPECT_EQ(line[x], x < 8 ? 0xFFFFFFu : 0u) << x;
  // Four times wide and tall: sprite row 1 is scan line 4.
  asic.write(0x2000, 0x00);
  asic.write(0x2001, 0x00);
  asic.write(0x2004, 0x0F);
  // Pixel value 0 is transparent. Column 3 of row 1, four times wide, leaves x 12 to 15 untouched.
  asic.page[16 + 3] = 0;
  line.fill(0);
  asic.render_sprites(line, 0, 4);
  for (unsigned x = 0; x < 16; ++x) EXPECT_EQ(line[x], x >= 12 ? 0u : 0xFFFFFFu) << x;
  line.fill(0);
  asic.render_sprites(line, 0, 64);
  EXPECT_EQ(line[0], 0u);
}

TEST(CpcAsic, RasterInterruptLine) {
  auto machine = make_machine(Model::plus6128);
  machine->asic.unlocked = true;
  // Now that the ASIC is unlocked, the same 0xB8 maps the register page, which the memory writes
  // below depend on.
  machine->write_port(0x7F00, 0xB8, 0);
  // Until an HSYNC on line 8 is under way.
  while (!(machine->crtc.hsync && machine->scan_line() == 8)) {
    machine->catch_up_video(machine->next_video_time);
    // Requests raised on the way are dropped, so the one seen later comes from the write to
    // 0x6800.
    machine->gate_array.interrupt_pending = false;
  }
  // Naming the line whose HSYNC is already under way raises the request at once. The time is set
  // before the next video step, so the beam is still there.
  machine->write_memory(0x6800, 8, machine->next_video_time - 4);
  EXPECT_TRUE(machine->gate_array.interrupt_pending);
  EXPECT_FALSE(machine->gate_array.counter_interrupts_enabled);
  machine->write_memory(0x6800, 0, machine->next_video_time - 4);
  EXPECT_TRUE(machine->gate_array.counter_interrupts_enabled);
  machine->write_memory(0x6804, 0x30, machine->next_video_time - 4);
  // The vertical scroll is in the bits from 4 up: 0x30 >> 4 is 3.
  EXPECT_EQ(machine->crtc.vscroll, 3);
}

TEST(CpcAsic, DcsrClearsRequestsAndChannels) {
  Asic asic;
  asic.power_on();
  asic.page[0x2C0F] = 0x87;
  asic.dma_int_pending = 0x70;
  asic.write(0x2C0F, 0x70);
  // Writing 0x70 clears the three requests, and since its low bits are 0 it also stops the
  // channels; bit 7 of the old 0x87 stays.
  EXPECT_EQ(asic.dma_int_pending, 0);
  EXPECT_EQ(asic.page[0x2C0F], 0x80);
  asic.dma_int_pending = 0x70;
  asic.write(0x2C0F, 0x05);
  // 0x05 leaves out channel 1, and 0x70 loses just that channel's request, 0x20.
  EXPECT_EQ(asic.dma_int_pending, 0x50);
}

TEST(CpcAsic, RepeatAndLoopPlayTheLoopFourTimes) {
  auto machine = make_machine(Model::plus6128);
  // REPEAT 3; LOAD R8 <- 5; LOOP; STOP.
  const std::array<std::uint16_t, 4> list{0x2003, 0x0805, 0x4001, 0x4020};
  for (std::size_t i = 0; i < list.size(); ++i) {
    // DMA instructions are 16-bit words stored low byte first.
    machine->ram()[0x1000 + 2 * i] = static_cast<std::uint8_t>(list[i]);
    machine->ram()[0x1001 + 2 * i] = static_cast<std::uint8_t>(list[i] >> 8);
  }
  machine->asic.write(0x2C00, 0x00);
  machine->asic.write(0x2C01, 0x10);
  machine->asic.write(0x2C0F, 0x01);
  unsigned loads = 0;
  for (unsigned i = 0; i < 20 && (machine->asic.page[0x2C0F] & 1) != 0; ++i) {
    // The source pointer is at 0x1002 just before a LOAD runs, so its low byte counts passes of
    // the loop: the first one plus three repeats.
    if (machine->asic.page[0x2C00] == 0x02) ++loads;
    machine->run_dma();
  }
  EXPECT_EQ(loads, 4u);
  EXPECT_EQ(machine->ay.psg().registers[8], 5);
  EXPECT_EQ(machine->asic.page[0x2C0F] & 1, 0);
}

TEST(CpcAsic, PauseWaitsWithThePrescaler) {
  auto machine = make_machine(Model::plus6128);
  // PAUSE 2 with prescaler 1: the first unit of the pause is short, the prescaler starts at 0.
  const std::array<std::uint16_t, 2> list{0x1002, 0x4020};
  for (std::size_t i = 0; i < list.size(); ++i) {
    machine->ram()[0x2000 + 2 * i] = static_cast<std::uint8_t>(list[i]);
    machine->ram()[0x2001 + 2 * i] = static_cast<std::uint8_t>(list[i] >> 8);
  }
  machine->asic.write(0x2C04, 0x00);
  machine->asic.write(0x2C05, 0x20);
  machine->asic.write(0x2C06, 1);
  machine->asic.write(0x2C0F, 0x02);
  unsigned lines = 0;
  // The limit of 20 ends the test if the channel never reaches STOP, which clears bit 1 of 0x2C0F.
  while ((machine->asic.page[0x2C0F] & 2) != 0 && lines < 20) {
    machine->run_dma();
    ++lines;
  }
  EXPECT_EQ(lines, 4u);
}

TEST(CpcAsic, AcknowledgeBytes) {
  auto machine = make_machine(Model::plus6128);
  machine->asic.page[0x2805] = 0x50;
  machine->asic.dma_int_pending = 0x50;
  // Requests are answered one at a time: 0x50 holds bits 0x10 and 0x40, which give vectors 0x50
  // and then 0x54.
  EXPECT_EQ(machine->acknowledge_interrupt(), 0x50);
  EXPECT_EQ(machine->acknowledge_interrupt(), 0x54);
  EXPECT_EQ(machine->asic.dma_int_pending, 0);
  machine->gate_array.interrupt_pending = true;
  machine->gate_array.line_counter = 40;
  EXPECT_EQ(machine->acknowledge_interrupt(), 0x56);
  // Acknowledging a raster interrupt clears bit 5 of the counter: 40 - 32 = 8.
  EXPECT_EQ(machine->gate_array.line_counter, 8);
  EXPECT_EQ(machine->asic.page[0x2C0F] & 0x80, 0x80);
  EXPECT_EQ(machine->asic.last_int_source, 6);
  // IVR bit 0 keeps the DMA request.
  machine->asic.page[0x2805] = 0x51;
  machine->asic.dma_int_pending = 0x20;
  // The source replaces the low three bits of the vector register, so 0x51 gives 0x52.
  EXPECT_EQ(machine->acknowledge_interrupt(), 0x52);
  EXPECT_EQ(machine->asic.dma_int_pending, 0x20);
}

TEST(CpcAsic, SplitScreenLoadsItsAddressAtR1) {
  auto machine = make_machine(Model::plus6128);
  machine->crtc.r[1] = 40;
  machine->asic.write(0x2801, 16);
  machine->asic.write(0x2802, 0x12);
  machine->asic.write(0x2803, 0x34);
  // Stops at character 39, one before R1 = 40, where the split address must not have been taken
  // yet.
  while (!(machine->scan_line() == 16 && machine->crtc.hcc == machine->crtc.r[1] - 1)) {
    machine->catch_up_video(machine->next_video_time);
  }
  EXPECT_NE(machine->crtc.next_line_ma, 0x1234);
  machine->catch_up_video(machine->next_video_time);
  EXPECT_EQ(machine->crtc.next_line_ma, 0x1234);
}

TEST(CpcAsic, SnapshotChunk) {
  Asic asic;
  asic.power_on();
  asic.page[0x2800] = 7;
  const Asic before = asic;
  // One byte short of the 2296 a chunk needs: it is refused whole and the page stays as it was.
  asic.load(std::vector<std::uint8_t>(2295, 0x11));
  EXPECT_EQ(asic.page, before.page);

  std::vector<std::uint8_t> chunk(2296, 0);
  chunk[0] = 0x5A;
  chunk[0x801] = 3;
  chunk[0x804] = 0x15;
  chunk[0x880] = 0xF0;
  chunk[0x881] = 0x0F;
  chunk[0x8C0] = 9;
  chunk[0x8C6] = 0x42;
  chunk[0x8F5] = 0xB9;
  chunk[0x8DF] = 0x73;
  chunk[0x8E0] = 0x34;
  chunk[0x8E1] = 0x12;
  chunk[0x8F6] = 1;
  chunk[0x8F7] = 20;
  asic.load(chunk);
  // Each chunk byte packs two sprite pixels, the high half first: 0x5A gives 5 and 0x0A.
  EXPECT_EQ(asic.page[0], 5);
  EXPECT_EQ(asic.page[1], 0x0A);
  EXPECT_EQ(asic.page[0x2001], 0xFF);
  EXPECT_EQ(asic.page[0x2007], 0x05);
  EXPECT_EQ(asic.palette_colour[0], 0xFFFF00u);
  EXPECT_EQ(asic.page[0x2800], 9);
  EXPECT_EQ(asic.page[0x2805], 0);
  // Only the low five bits of 0xB9 are kept, which is 0x19.
  EXPECT_EQ(asic.rmr2, 0x19);
  EXPECT_EQ(asic.dma_int_pending, 0x70);
  EXPECT_EQ(asic.dma[0].repeat_count, 0x1234);
  EXPECT_TRUE(asic.unlocked);
  // The stored step, 20, is past the end of the fifteen-byte sequence, so it restarts at 0.
  EXPECT_EQ(asic.unlock_state, 0);
  EXPECT_EQ(asic.page[0x2808], 0x3F);
}

}  // namespace
}  // namespace plena::cores::cpc
