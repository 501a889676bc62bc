#pragma once
#include <array>
#include <cstdint>
#include <mutex>

#include "sdk/plena_core.h"

namespace plena {

struct PointerMotion {
  int64_t dx = 0;
  int64_t dy = 0;
};

// The interface's input for the four ports, guarded by the session's input mutex. The
// interface writes it; the emulation thread takes it once per frame.
struct InputBlock {
  std::array<plena_input_state, 4> ports{};
  std::array<uint8_t, 4> changed{};
  std::array<PointerMotion, 4> motion{};

  // Interface side; the caller holds the input mutex.
  void set_port(uint32_t port, const plena_input_state& state) {
    ports[port & 3] = state;
    changed[port & 3] = 1;
  }
  void add_motion(uint32_t port, int64_t dx, int64_t dy) {
    motion[port & 3].dx += dx;
    motion[port & 3].dy += dy;
  }
};

// Emulation side: copies the block under the mutex and clears its flags and motion.
InputBlock take_input(InputBlock& block, std::mutex& mutex);

}  // namespace plena
