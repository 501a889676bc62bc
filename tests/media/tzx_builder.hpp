#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace plena::test {

// A TZX file built block by block, little-endian fields.
struct Tzx {
  std::vector<std::uint8_t> bytes{'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};
  Tzx& raw(std::initializer_list<std::uint8_t> b) {
    bytes.insert(bytes.end(), b);
    return *this;
  }
  Tzx& raw(const std::vector<std::uint8_t>& b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }
  Tzx& u16(unsigned v) { return raw({static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)}); }
  Tzx& u24(unsigned v) { return u16(v).raw({static_cast<std::uint8_t>(v >> 16)}); }
  Tzx& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Tzx& tone(unsigned pulse, unsigned count) { return raw({0x12}).u16(pulse).u16(count); }
  // Only the fields, for a block body measured before its length is known.
  static Tzx body() {
    Tzx t;
    t.bytes.clear();
    return t;
  }
};

}  // namespace plena::test
