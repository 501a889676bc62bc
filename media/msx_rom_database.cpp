/*
 * Finds a known MSX cartridge by binary search over a table compiled in from a data file. Its rows
 * must stay in ascending CRC-32 order, or lookups will silently miss some.
 */
#include "media/msx_rom_database.hpp"

#include <algorithm>

namespace plena::media {

namespace {

constexpr MsxRomRow rows[] = {
#include "data/msx_rom_table.inc"
};

}  // namespace

std::span<const MsxRomRow> msx_rom_database() noexcept { return rows; }

const MsxRomRow* find_msx_rom(std::uint32_t crc32) noexcept {
  const auto it = std::lower_bound(std::begin(rows), std::end(rows), crc32,
                                   [](const MsxRomRow& row, std::uint32_t crc) { return row.crc32 < crc; });
  return it != std::end(rows) && it->crc32 == crc32 ? &*it : nullptr;
}

}  // namespace plena::media
