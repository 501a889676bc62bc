/*
 * Checks the tables and registers that turn a screen byte into colours. Bytes are decoded to pens
 * in the four modes, then each of the 32 inks is written to a plain CPC and a Plus to compare the
 * resulting RGB values. The last test feeds the gate array state out-of-range values, through
 * load() and directly before sanitize().
 */
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "cores/cpc/machine_fixture.hpp"
#include "cores/cpc/pixels.hpp"

namespace plena::cores::cpc {
namespace {

using test::make_machine;
using test::Model;

std::vector<std::uint8_t> pens_of(std::uint8_t mode, std::uint8_t byte) {
  // Only the first count entries are pixels of the byte, so the rest of the fixed array is left
  // out.
  const PixelPens pens = decode_pixels(mode, byte);
  return {pens.pen.begin(), pens.pen.begin() + pens.count};
}

TEST(CpcPixels, DecodeByMode) {
  EXPECT_EQ(pens_of(2, 0x80), (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));
  // In mode 0 the left pixel takes bits 7, 5, 3 and 1, and the right one the other four.
  EXPECT_EQ(pens_of(0, 0xAA), (std::vector<std::uint8_t>{15, 0}));
  EXPECT_EQ(pens_of(0, 0x55), (std::vector<std::uint8_t>{0, 15}));
  EXPECT_EQ(pens_of(1, 0x88), (std::vector<std::uint8_t>{3, 0, 0, 0}));
  // In mode 1 the low nibble supplies the high bit of each pen, hence 2 rather than 1.
  EXPECT_EQ(pens_of(1, 0x0F), (std::vector<std::uint8_t>{2, 2, 2, 2}));
  EXPECT_EQ(pens_of(3, 0xCC), (std::vector<std::uint8_t>{3, 3}));
  // Each pen of modes 0 and 3 covers 4 of the byte's 8 pixels.
  EXPECT_EQ(pixel_table[3][0x88][3], 3);
  EXPECT_EQ(pixel_table[3][0x88][4], 0);
  EXPECT_EQ(pixel_table[2][0x80][0], 1);
  EXPECT_EQ(pixel_table[2][0x80][1], 0);
}

TEST(CpcColours, TheGateArraysThirtyTwoInks) {
  const std::array<std::uint32_t, 32> rgb = {
      0x808080, 0x808080, 0x00FF80, 0xFFFF80, 0x000080, 0xFF0080, 0x008080, 0xFF8080, 0xFF0080, 0xFFFF80, 0xFFFF00,
      0xFFFFFF, 0xFF0000, 0xFF00FF, 0xFF8000, 0xFF80FF, 0x000080, 0x00FF80, 0x00FF00, 0x00FFFF, 0x000000, 0x0000FF,
      0x008000, 0x0080FF, 0x800080, 0x80FF80, 0x80FF00, 0x80FFFF, 0x800000, 0x8000FF, 0x808000, 0x8080FF,
  };
  const std::array<std::uint16_t, 32> grb = {
      0x666, 0x666, 0xF06, 0xFF6, 0x006, 0x0F6, 0x606, 0x6F6, 0x0F6, 0xFF6, 0xFF0, 0xFFF, 0x0F0, 0x0FF, 0x6F0, 0x6FF,
      0x006, 0xF06, 0xF00, 0xF0F, 0x000, 0x00F, 0x600, 0x60F, 0x066, 0xF66, 0xF60, 0xF6F, 0x060, 0x06F, 0x660, 0x66F,
  };
  auto cpc = make_machine(Model::cpc464);
  auto plus = make_machine(Model::plus6128);
  for (std::uint8_t ink = 0; ink < 32; ++ink) {
    SCOPED_TRACE(int{ink});
    // No pen is selected first: both machines start with pen 0, whose colour is read back.
    cpc->write_port(0x7F00, static_cast<std::uint8_t>(0x40 | ink), 0);
    EXPECT_EQ(cpc->gate_array.colour[0], rgb[ink]);
    plus->write_port(0x7F00, static_cast<std::uint8_t>(0x40 | ink), 0);
    const std::uint32_t g = grb[ink] >> 8;
    const std::uint32_t r = (grb[ink] >> 4) & 0x0F;
    const std::uint32_t b = grb[ink] & 0x0F;
    EXPECT_EQ(plus->asic.page[0x2400] | plus->asic.page[0x2401] << 8, grb[ink]);
    // Multiplying by 0x11 doubles a 4-bit level into 8 bits. Ink 2 is 0xF06, green first, and
    // becomes 0x00FF66, where the plain CPC shows 0x00FF80.
    EXPECT_EQ(plus->asic.palette_colour[0], r * 0x110000 + g * 0x1100 + b * 0x11);
  }
  plus->write_port(0x7F00, 0x40, 0);
  EXPECT_EQ(plus->asic.palette_colour[0], 0x666666u);
  plus->write_port(0x7F00, 0x4B, 0);
  EXPECT_EQ(plus->asic.palette_colour[0], 0xFFFFFFu);
}

TEST(CpcGateArray, LoadAndSanitize) {
  GateArray gate_array;
  std::array<std::uint8_t, 17> inks{};
  inks.fill(0xEB);
  // Excess bits are dropped: 0xEB leaves ink 11 and 0xFF leaves line count 0x3F. Bit 4 of 0x1F
  // picks the border whatever the lower bits, and 0x0E is mode 2 with both ROMs off.
  gate_array.load(0x1F, inks, 0x0E, 0xFF);
  EXPECT_EQ(gate_array.pen, 16);
  EXPECT_EQ(gate_array.ink[0], 11);
  EXPECT_EQ(gate_array.colour[16], 0xFFFFFFu);
  EXPECT_EQ(gate_array.mode, 2);
  EXPECT_FALSE(gate_array.lower_rom_enabled);
  EXPECT_FALSE(gate_array.upper_rom_enabled);
  EXPECT_EQ(gate_array.line_counter, 0x3F);
  gate_array.pen = 40;
  gate_array.vsync_delay = 9;
  gate_array.ink[3] = 0xFF;
  gate_array.mode = 7;
  // An invalid pen or vsync delay goes back to 0, while ink and mode end at 31 and 3, the top of
  // their ranges.
  gate_array.sanitize();
  EXPECT_EQ(gate_array.pen, 0);
  EXPECT_EQ(gate_array.vsync_delay, 0);
  EXPECT_EQ(gate_array.ink[3], 31);
  EXPECT_EQ(gate_array.mode, 3);
}

}  // namespace
}  // namespace plena::cores::cpc
