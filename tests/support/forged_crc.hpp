#pragma once
// Bytes made to have a chosen CRC-32, for images a definition names only by CRC and size.
#include <array>
#include <cstdint>
#include <vector>

#include "util/crc32.hpp"

namespace plena::test {

// Appends four bytes that give the image the wanted CRC-32: the CRC register walked back
// from the wanted value picks one table entry per byte.
inline std::vector<std::uint8_t> with_crc(std::vector<std::uint8_t> rom, std::uint32_t crc) {
  std::array<std::uint32_t, 256> table{};
  std::array<std::uint8_t, 256> by_top{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
    by_top[c >> 24] = static_cast<std::uint8_t>(i);
  }
  std::array<std::uint8_t, 4> index{};
  std::uint32_t x = ~crc;
  for (int k = 3; k >= 0; --k) {
    index[k] = by_top[x >> 24];
    x = (x ^ table[index[k]]) << 8;
  }
  std::uint32_t state = ~crc32_of(rom);
  for (int k = 0; k < 4; ++k) {
    rom.push_back(static_cast<std::uint8_t>((state ^ index[k]) & 0xFF));
    state = (state >> 8) ^ table[index[k]];
  }
  return rom;
}

}  // namespace plena::test
