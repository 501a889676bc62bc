/*
 * Defines the bits of F and builds, at compile time, the tables that turn a result byte into its
 * flags.
 */
#pragma once
#include <array>
#include <cstdint>

namespace plena::chips::z80_flags {

// With C in bit 0, a carry of 0 or 1 can be ORed in unshifted.
inline constexpr std::uint8_t C = 0x01;
inline constexpr std::uint8_t N = 0x02;
inline constexpr std::uint8_t PV = 0x04;
inline constexpr std::uint8_t F3 = 0x08;
inline constexpr std::uint8_t H = 0x10;
inline constexpr std::uint8_t F5 = 0x20;
inline constexpr std::uint8_t Z = 0x40;
inline constexpr std::uint8_t S = 0x80;
inline constexpr std::uint8_t F53 = F5 | F3;

consteval std::array<std::uint8_t, 256> make_sz53(bool with_parity) {
  std::array<std::uint8_t, 256> table{};
  for (unsigned v = 0; v < 256; ++v) {
    // S, F5 and F3 occupy the same positions in F as the result bits they copy, so a mask is
    // enough.
    std::uint8_t f = static_cast<std::uint8_t>(v & (S | F53));
    if (v == 0) f |= Z;
    if (with_parity) {
      unsigned bits = 0;
      for (unsigned b = v; b != 0; b >>= 1) bits += b & 1;
      if ((bits & 1) == 0) f |= PV;
    }
    table[v] = f;
  }
  return table;
}

// S, Z and bits 5 and 3 of a result byte.
inline constexpr std::array<std::uint8_t, 256> SZ53 = make_sz53(false);
// SZ53 plus P/V set for even parity.
inline constexpr std::array<std::uint8_t, 256> SZ53P = make_sz53(true);

}  // namespace plena::chips::z80_flags
