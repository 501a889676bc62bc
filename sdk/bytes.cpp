/*
 * Appends integers byte by byte with shifts, so the result is the same on any host.
 */
#include "sdk/bytes.hpp"

#include <algorithm>

#include <zlib.h>

namespace plena::sdk {

void append_u16_le(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void append_u32_le(std::vector<std::uint8_t>& out, std::uint32_t value) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                 static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  out.insert(out.end(), bytes, bytes + 4);
}

// The low half goes first, so 0x0102030405060708 is stored as 08 07 06 05 04 03 02 01, the order
// load_u64_le reads back.
void append_u64_le(std::vector<std::uint8_t>& out, std::uint64_t value) {
  append_u32_le(out, static_cast<std::uint32_t>(value));
  append_u32_le(out, static_cast<std::uint32_t>(value >> 32));
}

}  // namespace plena::sdk
