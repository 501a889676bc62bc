#include "session/wake_signal.hpp"

#include <algorithm>
#include <chrono>

#include "session/queue_clock.hpp"

namespace plena {

namespace {
// A day: longer slices would overflow the clock arithmetic of the condition variable.
constexpr int64_t longest_slice_ns = 86'400'000'000'000;
}  // namespace

// Both sides use sequentially consistent operations: either the ringer sees the sleeper
// counted, and wakes it under the mutex, or the sleeper sees the new ring count before
// it sleeps.
void WakeSignal::notify() {
  rings_.fetch_add(1);
  if (sleepers_.load() == 0) return;
  { std::lock_guard lock(mutex_); }
  woken_.notify_all();
}

bool WakeSignal::wait_for(uint64_t ticket, int64_t timeout_ns) {
  if (rings_.load() != ticket) return true;
  if (timeout_ns <= 0) return false;
  sleepers_.fetch_add(1);
  const int64_t start = steady_now_ns();
  const int64_t deadline = timeout_ns > INT64_MAX - start ? INT64_MAX : start + timeout_ns;
  {
    std::unique_lock lock(mutex_);
    for (int64_t now = start; rings_.load() == ticket && now < deadline; now = steady_now_ns()) {
      woken_.wait_for(lock, std::chrono::nanoseconds(std::min(deadline - now, longest_slice_ns)));
    }
  }
  sleepers_.fetch_sub(1);
  return rings_.load() != ticket;
}

}  // namespace plena
