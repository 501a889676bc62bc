/*
 * Schedules port input by machine frames rather than by host time. The interface queues timed
 * states, and each `take_input` hands out the current state and advances the schedule by one
 * frame.
 */
#include "session/input_block.hpp"

#include <algorithm>

namespace plena {

bool KeyHold::reached(int64_t frame_ns) const noexcept {
  if (!active || !counting || frame_ns <= 0) return false;
  const int64_t held_ns = std::max<int64_t>(seen_ns - pressed_ns, 0);
  // With 20 ms frames, a key seen down for 100 ms allows 5 + 2 = 7 frames, or `least_frames` if
  // that is larger.
  const uint64_t allowed = static_cast<uint64_t>(held_ns / frame_ns) + slack_frames;
  return frames >= std::max<uint64_t>(allowed, least_frames);
}

bool InputBlock::queue_timed(uint32_t port, const plena_input_state& state, uint32_t frames, bool starts_hold) {
  port &= 3;
  // Zero would wrap when `take_input` decrements it before testing.
  frames = std::max<uint32_t>(frames, 1);
  if (!timed_active) {
    // The first timed state shows at once, so the port's own state is set aside here to be
    // restored later.
    after_timed = ports[port];
    ports[port] = state;
    changed[port] = 1;
    timed_active = true;
    timed_port = port;
    timed_frames_left = frames;
    if (starts_hold) hold.counting = true;
    return true;
  }
  if (port != timed_port || timed.size() >= timed_limit) return false;
  timed.push_back(TimedPortState{state, frames, starts_hold});
  return true;
}

uint64_t InputBlock::timed_end() const noexcept {
  if (!timed_active) return frames_taken;
  // At 10 frames taken, with 3 left and states of 2 and 4 queued, the result is 19.
  uint64_t end = frames_taken + timed_frames_left;
  for (const TimedPortState& next : timed) end += next.frames;
  return end;
}

InputBlock take_input(InputBlock& block, std::mutex& mutex) {
  InputBlock taken;
  std::lock_guard lock(mutex);
  taken.ports = block.ports;
  taken.changed = block.changed;
  taken.motion = block.motion;
  block.changed = {};
  block.motion = {};
  ++block.frames_taken;
  if (block.hold.active && block.hold.counting) ++block.hold.frames;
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
      if (block.timed.front().starts_hold) block.hold.counting = true;
      block.timed.erase(block.timed.begin());
    }
    // Set after the flags were cleared above, so `apply_input` sends the new state next frame.
    block.changed[port] = 1;
  }
  return taken;
}

}  // namespace plena
