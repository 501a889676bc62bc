#pragma once
#include <array>
#include <cstdint>

namespace plena::cores::cpc {

// The pens one screen byte gives, leftmost first, and how many.
struct PixelPens {
  std::array<std::uint8_t, 8> pen{};
  std::uint8_t count = 0;
};

constexpr PixelPens decode_pixels(std::uint8_t mode, std::uint8_t byte) {
  const auto bit = [byte](unsigned n) { return static_cast<std::uint8_t>((byte >> n) & 1); };
  PixelPens out;
  switch (mode & 3) {
    case 0:
      out.pen[0] = static_cast<std::uint8_t>(bit(1) << 3 | bit(5) << 2 | bit(3) << 1 | bit(7));
      out.pen[1] = static_cast<std::uint8_t>(bit(0) << 3 | bit(4) << 2 | bit(2) << 1 | bit(6));
      out.count = 2;
      break;
    case 1:
      for (unsigned i = 0; i < 4; ++i) {
        out.pen[i] = static_cast<std::uint8_t>(bit(3 - i) << 1 | bit(7 - i));
      }
      out.count = 4;
      break;
    case 2:
      for (unsigned i = 0; i < 8; ++i) {
        out.pen[i] = bit(7 - i);
      }
      out.count = 8;
      break;
    default:
      // Mode 3 keeps mode 0's pixel width but only two bits of each pen.
      out.pen[0] = static_cast<std::uint8_t>(bit(3) << 1 | bit(7));
      out.pen[1] = static_cast<std::uint8_t>(bit(2) << 1 | bit(6));
      out.count = 2;
      break;
  }
  return out;
}

// The pen of each of the 8 pixels of every byte in every mode, so that the video step
// paints a byte with eight lookups.
using PixelTable = std::array<std::array<std::array<std::uint8_t, 8>, 256>, 4>;

constexpr PixelTable make_pixel_table() {
  PixelTable table{};
  for (unsigned mode = 0; mode < 4; ++mode) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      const PixelPens pens = decode_pixels(static_cast<std::uint8_t>(mode), static_cast<std::uint8_t>(byte));
      const unsigned width = 8 / pens.count;
      for (unsigned x = 0; x < 8; ++x) {
        table[mode][byte][x] = pens.pen[x / width];
      }
    }
  }
  return table;
}

inline constexpr PixelTable pixel_table = make_pixel_table();

}  // namespace plena::cores::cpc
