#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "session/command_queue.hpp"
#include "session/session_event.hpp"
#include "session/wake_signal.hpp"

namespace plena {

// Events from the emulation thread to its owner. A push never waits: once the queue
// holds its limit, each push gives up one event of a droppable kind, the oldest of the
// pushed event's own kind when one is queued, else the oldest of any.
class EventQueue {
 public:
  // `pushed` rings after every push, for a reader that sleeps on more than this queue.
  explicit EventQueue(uint64_t limit = session_queue_limit, WakeSignal* pushed = nullptr)
      : limit_(limit), pushed_(pushed) {}
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  void push(SessionEvent event);
  // Whether an event is queued, sleeping up to the time-out for one.
  bool wait(int64_t timeout_ms);
  // Every queued event, oldest first.
  std::vector<SessionEvent> take_all();
  std::size_t size() const;

 private:
  const uint64_t limit_;
  WakeSignal* const pushed_;
  mutable std::mutex mutex_;
  std::condition_variable not_empty_;
  std::deque<SessionEvent> items_;
};

}  // namespace plena
