#pragma once
#include <chrono>
#include <cstdint>

namespace plena {

// Time-outs of the session queues, measured on the steady clock in nanoseconds.
int64_t steady_now_ns();

// now + timeout_ms, saturating; a zero or negative time-out is due at once.
int64_t deadline_after_ms(int64_t now_ns, int64_t timeout_ms);

// One sleep on a condition variable: what is left until the deadline, rounded up to a
// whole millisecond and never longer than a day.
std::chrono::milliseconds wait_slice(int64_t now_ns, int64_t deadline_ns);

}  // namespace plena
