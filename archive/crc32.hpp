#pragma once
#include <cstdint>
#include <span>

namespace plena::archive {

// zlib's CRC-32 (the one ZIP and PNG use) started from 0. zlib takes a 32-bit length, so
// the bytes are fed in chunks of at most 1 GiB.
std::uint32_t crc32_of(std::span<const std::uint8_t> bytes);

}  // namespace plena::archive
