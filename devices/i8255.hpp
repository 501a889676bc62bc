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
