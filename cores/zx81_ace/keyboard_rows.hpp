#pragma once
#include <array>
#include <cstdint>

namespace plena::cores::zx81_ace {

// The keys down on the half-rows the port's high byte selects (a 0 bit selects a row). Both
// machines have eight half-rows; the rows past them stay empty. Branch-free, since the ROMs
// read the keyboard in their busiest loops.
inline std::uint8_t selected_keys(const std::array<std::uint8_t, 16>& rows, std::uint8_t mask) noexcept {
  std::uint8_t keys = 0;
  for (unsigned i = 0; i < 8; ++i) {
    keys |= static_cast<std::uint8_t>(rows[i] & (0u - ((mask >> i) & 1u)));
  }
  return keys;
}

}  // namespace plena::cores::zx81_ace
