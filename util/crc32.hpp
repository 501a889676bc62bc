#pragma once
#include <cstdint>
#include <span>

namespace plena {

// The CRC-32 of zlib (the one ZIP, state files and ROM lists use), for any length.
std::uint32_t crc32_of(std::span<const std::uint8_t> bytes) noexcept;

}  // namespace plena
