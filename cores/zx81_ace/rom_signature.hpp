#pragma once
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace plena::cores::zx81_ace {

// Whether the ROM holds these bytes at the address. Every ROM trap checks its routine's
// own bytes first, so another ROM image switches the trap off.
inline bool rom_holds(std::span<const std::uint8_t> rom, std::uint16_t address,
                      std::initializer_list<std::uint8_t> bytes) {
  return address + bytes.size() <= rom.size() && std::equal(bytes.begin(), bytes.end(), rom.begin() + address);
}

}  // namespace plena::cores::zx81_ace
