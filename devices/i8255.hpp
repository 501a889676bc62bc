#pragma once
#include <cstdint>

#include "sdk/state_fields.hpp"

namespace plena::cores {

// The Intel 8255 PPI as the CPC and the MSX wire it: the control word and the three
// output latches. Port behaviour (which half is input, what the pins read) belongs to each
// machine's decoding; this record only holds what the chip remembers.
struct I8255 {
  // The CPC Plus copy of has_asic; the MSX leaves it 0. Not part of the state.
  std::uint8_t flag = 0;
  std::uint8_t control = 0;
  std::uint8_t latch_a = 0;
  std::uint8_t latch_b = 0;
  std::uint8_t latch_c = 0;

  // A CPU write to register 0-3 (latch A, B, C, then the control register). A mode word
  // (bit 7 set) clears the three latches on the original chip; the CPC Plus's ASIC copy keeps
  // them. Any other control word sets (bit 0) or clears the port C bit that bits 1-3 name.
  void write(unsigned reg, std::uint8_t value, bool mode_clears_latches = true) {
    switch (reg & 3) {
      case 0: latch_a = value; break;
      case 1: latch_b = value; break;
      case 2: latch_c = value; break;
      default:
        if ((value & 0x80) != 0) {
          control = value;
          if (mode_clears_latches) latch_a = latch_b = latch_c = 0;
        } else {
          const auto bit = static_cast<std::uint8_t>(1u << ((value >> 1) & 7));
          latch_c = (value & 1) != 0 ? latch_c | bit : latch_c & ~bit;
        }
        break;
    }
  }
};

// The "i8255" block, version 1: control, latch A, latch B, latch C, one byte each.
template <class Io, class Ppi>
void i8255_block(Io& io, Ppi& ppi) {
  io.block("i8255", 1, ppi, [](auto& io, auto& p) {
    io.field("control", p.control);
    io.field("latch_a", p.latch_a);
    io.field("latch_b", p.latch_b);
    io.field("latch_c", p.latch_c);
  });
}

void write_i8255_state(const I8255& ppi, sdk::StateWriter& out);
void read_i8255_state(I8255& ppi, sdk::StateReader& in);

}  // namespace plena::cores
