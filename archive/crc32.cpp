/*
 * Folds the bytes through zlib chunk by chunk, each call continuing from the previous value, so an
 * empty span gives 0.
 */
#include "archive/crc32.hpp"

#include <zlib.h>

#include <algorithm>

namespace plena::archive {

std::uint32_t crc32_of(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t chunk = 0x40000000;
  uLong crc = crc32(0L, Z_NULL, 0);
  while (!bytes.empty()) {
    const std::size_t n = std::min(bytes.size(), chunk);
    crc = crc32(crc, bytes.data(), static_cast<uInt>(n));
    bytes = bytes.subspan(n);
  }
  return static_cast<std::uint32_t>(crc);
}

}  // namespace plena::archive
