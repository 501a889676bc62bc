#pragma once
#include <concepts>
#include <type_traits>
#include <utility>

namespace plena::devices {

// The bits of one register, typed by the enumeration that names them: a bit of one register
// cannot be set in, or tested against, another. `bits` is the register as the chip presents
// it and as its state block stores it.
template <class Bit>
requires std::is_enum_v<Bit>
struct RegisterBits {
  using Raw = std::underlying_type_t<Bit>;

  Raw bits = 0;

  constexpr RegisterBits() = default;
  // A single bit is a register value of its own.
  constexpr RegisterBits(Bit bit) : bits(std::to_underlying(bit)) {}  // NOLINT(google-explicit-constructor)

  // A value that is not made of named bits: a unit number, a version byte, a loaded state.
  static constexpr RegisterBits raw(Raw value) {
    RegisterBits result;
    result.bits = value;
    return result;
  }

  constexpr bool has(Bit bit) const { return (bits & std::to_underlying(bit)) != 0; }

  template <std::same_as<Bit>... More>
  constexpr void set(Bit bit, More... more) {
    bits = static_cast<Raw>(bits | (std::to_underlying(bit) | ... | std::to_underlying(more)));
  }

  template <std::same_as<Bit>... More>
  constexpr void clear(Bit bit, More... more) {
    bits = static_cast<Raw>(bits & ~(std::to_underlying(bit) | ... | std::to_underlying(more)));
  }

  // Sets the bit when `on` holds, else clears it.
  constexpr void put(Bit bit, bool on) {
    if (on) {
      set(bit);
    } else {
      clear(bit);
    }
  }

  // Clears every bit that `kept` does not hold.
  constexpr void keep(RegisterBits kept) { bits = static_cast<Raw>(bits & kept.bits); }

  constexpr RegisterBits& operator|=(RegisterBits other) {
    bits = static_cast<Raw>(bits | other.bits);
    return *this;
  }
  friend constexpr RegisterBits operator|(RegisterBits a, RegisterBits b) { return a |= b; }
  friend constexpr bool operator==(RegisterBits, RegisterBits) = default;
};

}  // namespace plena::devices
