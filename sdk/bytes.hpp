#pragma once
#include "util/crc32.hpp"
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace plena::sdk {

// State data and state files store every multi-byte value least significant byte first,
// whatever the host's byte order.
void append_u16_le(std::vector<std::uint8_t>& out, std::uint16_t value);
void append_u32_le(std::vector<std::uint8_t>& out, std::uint32_t value);
void append_u64_le(std::vector<std::uint8_t>& out, std::uint64_t value);

// The caller has checked that the bytes are there.
inline std::uint16_t load_u16_le(const std::uint8_t* p) noexcept {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t load_u32_le(const std::uint8_t* p) noexcept {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t load_u64_le(const std::uint8_t* p) noexcept {
  return static_cast<std::uint64_t>(load_u32_le(p)) | (static_cast<std::uint64_t>(load_u32_le(p + 4)) << 32);
}

}  // namespace plena::sdk
