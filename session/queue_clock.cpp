/*
 * Does the arithmetic of the queue time-outs: a relative time-out becomes a steady-clock deadline,
 * and the time left until it becomes one bounded wait, which the caller repeats until the
 * deadline.
 */
#include "session/queue_clock.hpp"

#include <limits>

namespace plena {

namespace {
constexpr int64_t ns_per_ms = 1'000'000;
constexpr int64_t longest_wait_ms = 86'400'000;
}  // namespace

int64_t steady_now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t deadline_after_ms(int64_t now_ns, int64_t timeout_ms) {
  constexpr int64_t max = std::numeric_limits<int64_t>::max();
  if (timeout_ms <= 0) return now_ns;
  if (timeout_ms > max / ns_per_ms) return max;
  const int64_t span = timeout_ms * ns_per_ms;
  return now_ns > max - span ? max : now_ns + span;
}

std::chrono::milliseconds wait_slice(int64_t now_ns, int64_t deadline_ns) {
  if (deadline_ns <= now_ns) return std::chrono::milliseconds(0);
  // Subtracted as unsigned, so a negative now and a far deadline cannot overflow.
  const uint64_t left = static_cast<uint64_t>(deadline_ns) - static_cast<uint64_t>(now_ns);
  // Rounded up: 1 ns left waits 1 ms, where 0 ms would make the caller spin.
  uint64_t ms = left / ns_per_ms + (left % ns_per_ms != 0 ? 1 : 0);
  if (ms > static_cast<uint64_t>(longest_wait_ms)) ms = longest_wait_ms;
  return std::chrono::milliseconds(static_cast<int64_t>(ms));
}

}  // namespace plena
