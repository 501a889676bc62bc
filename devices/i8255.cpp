/*
 * Saves and restores the chip through one shared field list, so both directions agree.
 */
#include "devices/i8255.hpp"

namespace plena::cores {

void write_i8255_state(const I8255& ppi, sdk::StateWriter& out) {
  sdk::StateSave io(out);
  i8255_block(io, ppi);
}

void read_i8255_state(I8255& ppi, sdk::StateReader& in) {
  sdk::StateLoad io(in);
  i8255_block(io, ppi);
}

}  // namespace plena::cores
