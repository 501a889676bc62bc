#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace plena {

// Time-outs of the session queues, measured on the steady clock in nanoseconds.
int64_t steady_now_ns();

// now + timeout_ms, saturating; a zero or negative time-out is due at once.
int64_t deadline_after_ms(int64_t now_ns, int64_t timeout_ms);

// One sleep on a condition variable: what is left until the deadline, rounded up to a
// whole millisecond and never longer than a day.
std::chrono::milliseconds wait_slice(int64_t now_ns, int64_t deadline_ns);

// Sleeps on the condition variable, with the lock held around each check, until ready()
// holds or the time-out has passed; gives ready().
template <class Ready>
bool wait_until_ready(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, int64_t timeout_ms,
                      Ready&& ready) {
  const int64_t deadline = deadline_after_ms(steady_now_ns(), timeout_ms);
  while (!ready()) {
    const int64_t now = steady_now_ns();
    if (now >= deadline) return false;
    condition.wait_for(lock, wait_slice(now, deadline));
  }
  return true;
}

}  // namespace plena
