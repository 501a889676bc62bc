#pragma once
#include <cstdint>
#include <span>

namespace plena::media {

// One known MSX cartridge image. Page is the start address / 0x4000 for an image without
// mapper; msx_page_from_image means the image's own code decides it.
struct MsxRomRow {
  std::uint32_t crc32;
  std::uint8_t mapper;
  std::uint8_t page;
  std::uint16_t zero;
};
static_assert(sizeof(MsxRomRow) == 8);

inline constexpr std::uint8_t msx_page_from_image = 3;

// Sorted by ascending CRC-32, each CRC-32 once.
std::span<const MsxRomRow> msx_rom_database() noexcept;
// The row of a CRC-32, or null.
const MsxRomRow* find_msx_rom(std::uint32_t crc32) noexcept;

}  // namespace plena::media
