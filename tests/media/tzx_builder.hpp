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

// One block of each signal ID 0x10 to 0x14, pauses after the data blocks.
inline Tzx tzx_signal_blocks() {
  Tzx t;
  t.raw({0x10}).u16(20).u16(3).raw({0x00, 0x81, 0x7E});
  t.raw({0x11}).u16(1000).u16(300).u16(400).u16(500).u16(900).u16(7).raw({5}).u16(15).u24(2).raw({0xFF, 0xA0});
  t.tone(700, 5);
  t.raw({0x13, 3}).u16(100).u16(200).u16(300);
  t.raw({0x14}).u16(600).u16(1200).raw({8}).u16(10).u24(2).raw({0x5A, 0xC3});
  return t;
}

}  // namespace plena::test
