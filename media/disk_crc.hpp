#pragma once
#include <cstdint>
#include <span>

namespace plena::media {

// CRC-16/CCITT as floppy controllers compute it over address marks and fields: polynomial
// 0x1021, most significant bit first, no final XOR.
inline constexpr std::uint16_t crc16_preset = 0xFFFF;
// The running value after the three 0xA1 sync marks that precede every MFM mark.
inline constexpr std::uint16_t crc16_after_mfm_sync = 0xCDB4;

constexpr std::uint16_t crc16_update(std::uint16_t crc, std::uint8_t byte) noexcept {
  crc = static_cast<std::uint16_t>(crc ^ (byte << 8));
  for (int bit = 0; bit < 8; ++bit) {
    crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

constexpr std::uint16_t crc16_update(std::uint16_t crc, std::span<const std::uint8_t> bytes) noexcept {
  for (std::uint8_t byte : bytes) {
    crc = crc16_update(crc, byte);
  }
  return crc;
}

}  // namespace plena::media
