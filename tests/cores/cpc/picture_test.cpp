/*
 * Builds one CPC Plus frame that uses the whole 27-colour palette and compares it with a stored
 * reference picture. The setup runs in order: CRTC, inks, screen bytes, ASIC unlock, sprite
 * colours and sprite data. The video is then stepped without running a program, and the mode is
 * rewritten as the character rows pass. The test counts the colours in the finished frame before
 * comparing the picture.
 */
#include <algorithm>
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "cores/cpc/machine_fixture.hpp"
#include "cores/cpc/pixels.hpp"
#include "support/picture.hpp"

namespace plena::cores::cpc {
namespace {

using test::make_machine;
using test::Model;

// The byte whose pixels, leftmost first, show these pens in the mode.
std::uint8_t byte_for(std::uint8_t mode, const std::vector<std::uint8_t>& pens) {
  // Inverts decode_pixels by trying each byte, so the picture needs no bit layout of its own. Only
  // the pens given are compared; pass as many as the mode has pixels per byte, or the first
  // partial match is returned. No match gives 0.
  for (unsigned byte = 0; byte < 256; ++byte) {
    const PixelPens decoded = decode_pixels(mode, static_cast<std::uint8_t>(byte));
    if (std::equal(pens.begin(), pens.end(), decoded.pen.begin())) return static_cast<std::uint8_t>(byte);
  }
  return 0;
}

void write_crtc(CpcMachine& machine, std::uint8_t reg, std::uint8_t value) {
  // The register must be selected before its value is written.
  machine.write_port(0xBC00, reg, machine.next_video_time);
  machine.write_port(0xBD00, value, machine.next_video_time);
}

// A CPC Plus frame: three bands of character rows in modes 0, 1 and 2, pens and border in 17
// of the 27 colours and 16 sprites in the other 10, some magnified, one half off the left.
std::unique_ptr<CpcMachine> plus_picture() {
  auto machine = make_machine(Model::plus6128);
  for (const auto& [reg, value] : {std::pair<std::uint8_t, std::uint8_t>{0, 63},
                                   {1, 40},
                                   {2, 46},
                                   {3, 0x8E},
                                   {4, 38},
                                   {6, 25},
                                   {7, 30},
                                   {9, 7},
                                   {12, 0x30},
                                   {13, 0}}) {
    write_crtc(*machine, reg, value);
  }
  // Some of the 32 ink numbers repeat a colour. Keeping the first of each leaves 27: entries 0 to
  // 16 serve the pens and border, 17 to 26 the sprites.
  std::vector<std::uint8_t> inks;
  std::vector<std::uint32_t> seen;
  for (std::uint8_t ink = 0; ink < 32; ++ink) {
    if (std::find(seen.begin(), seen.end(), hardware_colours[ink]) != seen.end()) continue;
    seen.push_back(hardware_colours[ink]);
    inks.push_back(ink);
  }
  for (std::uint8_t pen = 0; pen < 17; ++pen) {
    // Selection value 0x10 addresses the border, which is counted here as pen 16.
    machine->write_port(0x7F00, pen == 16 ? 0x10 : pen, 0);
    machine->write_port(0x7F00, static_cast<std::uint8_t>(0x40 | inks[pen]), 0);
  }
  auto ram = machine->ram();
  for (unsigned row = 0; row < 25; ++row) {
    for (unsigned raster = 0; raster < 8; ++raster) {
      for (unsigned column = 0; column < 80; ++column) {
        std::uint8_t byte;
        if (row < 8) {
          // 80 columns in stripes of 5 bytes show each of the 16 pens once per line.
          const auto pen = static_cast<std::uint8_t>((column / 5) % 16);
          byte = byte_for(0, {pen, pen});
        } else if (row < 16) {
          const auto pen = static_cast<std::uint8_t>((column / 4 + raster / 2) % 4);
          byte = byte_for(1, {pen, pen, pen, pen});
        } else {
          byte = static_cast<std::uint8_t>(raster % 2 == 0 ? 0xAA : (column % 2 == 0 ? 0xF0 : 0x0F));
        }
        // Rasters of a character row lie 0x800 apart and rows 80 bytes apart: row 1, raster 2,
        // column 3 is 0xD053.
        ram[0xC000 + raster * 0x800 + row * 80 + column] = byte;
      }
    }
  }
  // Unlock, then the sprites and their ten colours through the register page.
  for (std::uint8_t value :
       {0x00, 0xFF, 0x77, 0xB3, 0x51, 0xA8, 0xD4, 0x62, 0x39, 0x9C, 0x46, 0x2B, 0x15, 0x8A, 0xCD}) {
    machine->write_port(0xBC00, value, 0);
  }
  EXPECT_TRUE(machine->asic.unlocked);
  for (unsigned k = 0; k < 10; ++k) {
    // Sprite colours follow the 16 pens and the border in the palette, two bytes each with the low
    // byte first. Sprite colour 1 is entry 17, at 0x2422.
    const std::uint16_t grb = Asic::gate_array_inks[inks[17 + k]];
    machine->asic.write(static_cast<std::uint16_t>(0x2400 + 2 * (17 + k)), static_cast<std::uint8_t>(grb));
    machine->asic.write(static_cast<std::uint16_t>(0x2401 + 2 * (17 + k)), static_cast<std::uint8_t>(grb >> 8));
  }
  for (unsigned n = 0; n < 16; ++n) {
    for (unsigned y = 0; y < 16; ++y) {
      for (unsigned x = 0; x < 16; ++x) {
        // A ring in the sprite's colour around a diagonal in the next one.
        const bool ring = x == 0 || y == 0 || x == 15 || y == 15;
        const bool diagonal = x == y || x + y == 15;
        // The result stays in 1 to 10, as 0 is the transparent pen. Sprite 9 has a ring in colour
        // 10 and wraps to colour 1 for its diagonal.
        const unsigned colour = 1 + (n + (diagonal ? 1 : 0)) % 10;
        machine->asic.write(static_cast<std::uint16_t>(256 * n + 16 * y + x),
                            static_cast<std::uint8_t>(ring || diagonal ? colour : 0));
      }
    }
    const int sprite_x = n == 0 ? -8 : static_cast<int>(40 * n);
    const int sprite_y = 150 + static_cast<int>(n % 4) * 6;
    const auto at = static_cast<std::uint16_t>(0x2000 + 8 * n);
    machine->asic.write(at, static_cast<std::uint8_t>(sprite_x));
    // The position is split over two bytes: -8 is written as 0xF8 and 3, and 600 for sprite 15 as
    // 0x58 and 2.
    machine->asic.write(at + 1, static_cast<std::uint8_t>(sprite_x < 0 ? 3 : sprite_x >> 8));
    machine->asic.write(at + 2, static_cast<std::uint8_t>(sprite_y));
    machine->asic.write(at + 3, 0);
    // Two bits per axis hold the magnification: 0x05 is plain, 0x0A doubles both axes and 0x09
    // only one.
    machine->asic.write(at + 4, static_cast<std::uint8_t>(n < 8 ? 0x05 : (n < 12 ? 0x0A : 0x09)));
  }
  // Two frames: the bands' modes are written at their first raster.
  for (unsigned frame = 0; frame < 3; ++frame) {
    const std::uint64_t count = machine->frame_count;
    std::uint8_t last_row = 0xFF;
    while (machine->frame_count == count) {
      machine->catch_up_video(machine->next_video_time);
      // Column 48 lies past the 40 displayed characters, so the port write does not fall among the
      // visible bytes. last_row limits it to one write per character row.
      if (machine->crtc.vcc != last_row && machine->crtc.hcc == 48) {
        last_row = machine->crtc.vcc;
        // Rows above 30 already ask for mode 0, ready for the top band of the next frame.
        const std::uint8_t mode = last_row < 8 || last_row > 30 ? 0 : (last_row < 16 ? 1 : 2);
        machine->write_port(0x7F00, static_cast<std::uint8_t>(0x80 | 0x0C | mode), machine->next_video_time);
      }
    }
  }
  return machine;
}

TEST(CpcPicture, PlusFrameOfModesColoursAndSprites) {
  auto machine = plus_picture();
  const std::vector<std::uint32_t>& frame = machine->front_frame;
  // Sorting needs a copy, since the frame itself is compared with the reference below.
  std::vector<std::uint32_t> colours(frame.begin(), frame.end());
  std::sort(colours.begin(), colours.end());
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
  // The 27 colours, black among them; the blanking falls outside the stored picture.
  EXPECT_EQ(colours.size(), 27u);

  const auto picture = plena::test::picture_of(frame.data(), frame_width, frame_height, frame_width);
  EXPECT_TRUE(plena::test::matches_reference("cores/cpc/plus-modes-colours-sprites", picture));
}

}  // namespace
}  // namespace plena::cores::cpc
