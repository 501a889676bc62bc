#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace plena::media {

// CRC-16/CCITT as floppy controllers compute it over address marks and fields: polynomial
// 0x1021, most significant bit first, no final XOR.
inline constexpr std::uint16_t crc16_preset = 0xFFFF;
// The running value after the three 0xA1 sync marks that precede every MFM mark.
inline constexpr std::uint16_t crc16_after_mfm_sync = 0xCDB4;

// Every track the readers lay and the writers decode runs through here, a byte at a time.
inline constexpr std::array<std::uint16_t, 256> crc16_table = [] {
  std::array<std::uint16_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    auto crc = static_cast<std::uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    table[byte] = crc;
  }
  return table;
}();

constexpr std::uint16_t crc16_update(std::uint16_t crc, std::uint8_t byte) noexcept {
  return static_cast<std::uint16_t>((crc << 8) ^ crc16_table[(crc >> 8) ^ byte]);
}

constexpr std::uint16_t crc16_update(std::uint16_t crc, std::span<const std::uint8_t> bytes) noexcept {
  for (std::uint8_t byte : bytes) {
    crc = crc16_update(crc, byte);
  }
  return crc;
}

}  // namespace plena::media
