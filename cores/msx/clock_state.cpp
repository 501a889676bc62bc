#include "cores/msx/msx_state.hpp"

// The RP5C01's block, straight from the clock's fields.
namespace plena::cores::msx {

namespace {

constexpr std::uint16_t rp5c01_version = 1;

}  // namespace

template <class Io>
void clock_state(Io& io, Rp5c01& clock, std::uint64_t now) {
  if constexpr (!Io::loading) {
    // Counted up to now, so that a state never carries a stretch the clock has still to count.
    clock.sync(now);
  }
  io.block("rp5c01", rp5c01_version, clock, [](auto& io, auto& c) {
    io.field("memory", c.memory);
    io.field("mode", c.mode);
    io.field("test", c.test);
    io.template field_as<std::uint64_t>("fraction", c.fraction);
    if constexpr (Io::loading) {
      // Fourteen bits count; the rest cannot have been written.
      c.fraction &= 0x3FFF;
    }
    io.field("reference", c.reference);
    io.field("remainder", c.remainder);
  });
}

template void clock_state(sdk::StateSave& io, Rp5c01& clock, std::uint64_t now);
template void clock_state(sdk::StateLoad& io, Rp5c01& clock, std::uint64_t now);

}  // namespace plena::cores::msx
