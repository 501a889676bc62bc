#pragma once
#include <array>
#include <cstdint>
#include <cstring>

// Pixel-row helpers both pictures use. Rows are written a character cell (8 pixels) at a
// time, so the compiler can store each cell in one or two vector moves.
namespace plena::cores::zx81_ace {

inline constexpr std::uint32_t white_pixel = 0x00FFFFFF;

inline void fill_pixels(std::uint32_t* first, std::uint32_t* last, std::uint32_t value) {
  const std::uint32_t cell[8] = {value, value, value, value, value, value, value, value};
  for (; last - first >= 8; first += 8) std::memcpy(first, cell, sizeof cell);
  for (; first != last; ++first) *first = value;
}

// The 8 pixels of every pattern byte, bit 7 first: white for a set bit, black for a clear one.
struct PatternPixels {
  std::array<std::array<std::uint32_t, 8>, 256> cells;
};

inline constexpr PatternPixels pattern_pixels = [] {
  PatternPixels table{};
  for (unsigned pattern = 0; pattern < 256; ++pattern) {
    for (unsigned bit = 0; bit < 8; ++bit)
      table.cells[pattern][bit] = ((pattern >> (7 - bit)) & 1) != 0 ? white_pixel : 0U;
  }
  return table;
}();

inline void put_pattern(std::uint32_t* out, std::uint8_t pattern) {
  std::memcpy(out, pattern_pixels.cells[pattern].data(), 8 * sizeof(std::uint32_t));
}

}  // namespace plena::cores::zx81_ace
