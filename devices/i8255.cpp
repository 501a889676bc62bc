#include "devices/i8255.hpp"

namespace plena::cores {

namespace {

constexpr char block_name[] = "i8255";
constexpr std::uint16_t block_version = 1;

}  // namespace

void write_i8255_state(const I8255& ppi, sdk::StateWriter& out) {
  out.begin_block(block_name, block_version);
  out.put_u8(ppi.control);
  out.put_u8(ppi.latch_a);
  out.put_u8(ppi.latch_b);
  out.put_u8(ppi.latch_c);
  out.end_block();
}

void read_i8255_state(I8255& ppi, sdk::StateReader& in) {
  in.begin_block(block_name, block_version);
  in.read_u8("control", ppi.control);
  in.read_u8("latch_a", ppi.latch_a);
  in.read_u8("latch_b", ppi.latch_b);
  in.read_u8("latch_c", ppi.latch_c);
  in.end_block();
}

}  // namespace plena::cores
