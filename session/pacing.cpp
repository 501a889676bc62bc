/*
 * Turns a refresh rate and a speed into sleeps: pace_target_ns says when a frame is due after an
 * anchor, pace_delay_ns takes off the time already spent, and sleep_steady_ns waits on the steady
 * clock.
 */
#include "session/pacing.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "session/queue_clock.hpp"

namespace plena {

bool run_unthrottled(bool run_frames_active, uint32_t speed, bool fast_loading) {
  return !run_frames_active && (speed != 1 || fast_loading);
}

uint64_t pace_target_ns(double refresh_hz, uint64_t pace_frames, uint32_t speed) {
  const double period = refresh_hz > 0.0 ? 1e9 / refresh_hz : static_cast<double>(default_frame_period_ns);
  // Anything from 2^63 up cannot be a period in 64-bit nanoseconds.
  if (!(period >= 1.0) || period >= 9223372036854775808.0 || speed == 0) return 0;
  const uint64_t whole = static_cast<uint64_t>(period);
  // Tested by division, so the product below cannot wrap. At 50 Hz, 100 frames at speed 2 give
  // 20,000,000 * 100 / 2 ns, which is 1 s.
  if (pace_frames != 0 && whole > UINT64_MAX / pace_frames) return 0;
  return whole * pace_frames / speed;
}

int64_t pace_delay_ns(uint64_t target_ns, int64_t elapsed_ns) {
  if (elapsed_ns < 0) elapsed_ns = 0;
  if (target_ns <= static_cast<uint64_t>(elapsed_ns)) return 0;
  const uint64_t delay = target_ns - static_cast<uint64_t>(elapsed_ns);
  return static_cast<int64_t>(std::min<uint64_t>(delay, longest_pace_sleep_ns));
}

void sleep_steady_ns(int64_t ns) {
  const int64_t until = steady_now_ns() + std::max<int64_t>(ns, 0);
  // The clock is read again after each sleep, so an early wake-up only leads to a shorter one.
  for (int64_t now = steady_now_ns(); now < until; now = steady_now_ns()) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(until - now));
  }
}

}  // namespace plena
