#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace plena {

// A doorbell between threads that hand data over without a lock (the audio ring, the
// event queue): the producer rings after publishing, the consumer sleeps until it rang
// or a time-out passed. Ringing while nobody sleeps costs two atomic operations, so the
// producer can ring on every frame; it takes the mutex only to wake a sleeper.
class WakeSignal {
 public:
  WakeSignal() = default;
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  // Taken before looking at the shared data; a ring after it ends the next wait at once,
  // so nothing published between the look and the wait is slept through.
  uint64_t ticket() const { return rings_.load(); }
  void notify();
  // Sleeps until the signal rang after `ticket` was taken or `timeout_ns` of steady time
  // passed; true when it rang.
  bool wait_for(uint64_t ticket, int64_t timeout_ns);

 private:
  std::atomic<uint64_t> rings_{0};
  std::atomic<uint32_t> sleepers_{0};
  std::mutex mutex_;
  std::condition_variable woken_;
};

}  // namespace plena
