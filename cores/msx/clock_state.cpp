#include "cores/msx/msx_state.hpp"

// The RP5C01's block, straight from the clock's fields.
namespace plena::cores::msx {

namespace {

constexpr std::uint16_t rp5c01_version = 1;

}  // namespace

void write_clock_state(Rp5c01& clock, std::uint64_t now, sdk::StateWriter& w) {
  // Counted up to now, so that a state never carries a stretch the clock has still to count.
  clock.sync(now);
  w.begin_block("rp5c01", rp5c01_version);
  w.put_bytes(clock.memory);
  w.put_u8(clock.mode);
  w.put_u8(clock.test);
  w.put_u64(clock.fraction);
  w.put_u64(clock.reference);
  w.put_u64(clock.remainder);
  w.end_block();
}

void read_clock_state(Rp5c01& clock, sdk::StateReader& r) {
  r.begin_block("rp5c01", rp5c01_version);
  r.read_bytes("memory", clock.memory);
  r.read_u8("mode", clock.mode);
  r.read_u8("test", clock.test);
  std::uint64_t fraction = clock.fraction;
  r.read_u64("fraction", fraction);
  // Fourteen bits count; the rest cannot have been written.
  clock.fraction = static_cast<std::uint16_t>(fraction & 0x3FFF);
  r.read_u64("reference", clock.reference);
  r.read_u64("remainder", clock.remainder);
  r.end_block();
}

}  // namespace plena::cores::msx
