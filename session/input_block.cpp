#include "session/input_block.hpp"

#include <algorithm>

namespace plena {

bool InputBlock::queue_timed(uint32_t port, const plena_input_state& state, uint32_t frames) {
  port &= 3;
  frames = std::max<uint32_t>(frames, 1);
  if (!timed_active) {
    after_timed = ports[port];
    ports[port] = state;
    changed[port] = 1;
    timed_active = true;
    timed_port = port;
    timed_frames_left = frames;
    return true;
  }
  if (port != timed_port || timed.size() >= timed_limit) return false;
  timed.push_back(TimedPortState{state, frames});
  return true;
}

InputBlock take_input(InputBlock& block, std::mutex& mutex) {
  InputBlock taken;
  std::lock_guard lock(mutex);
  taken.ports = block.ports;
  taken.changed = block.changed;
  taken.motion = block.motion;
  block.changed = {};
  block.motion = {};
  // The state taken now runs this frame; the next frame gets the next timed state, or the
  // port's own state once none waits.
  if (block.timed_active && --block.timed_frames_left == 0) {
    const uint32_t port = block.timed_port;
    if (block.timed.empty()) {
      block.timed_active = false;
      block.ports[port] = block.after_timed;
    } else {
      block.ports[port] = block.timed.front().state;
      block.timed_frames_left = block.timed.front().frames;
      block.timed.erase(block.timed.begin());
    }
    block.changed[port] = 1;
  }
  return taken;
}

}  // namespace plena
