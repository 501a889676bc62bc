#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "session/session_command.hpp"

namespace plena {

inline constexpr uint64_t session_queue_limit = 256;

// Commands from the interface to the emulation thread. Senders wait, up to their
// time-out, while the queue is full; only the emulation thread pops.
class CommandQueue {
 public:
  explicit CommandQueue(uint64_t limit = session_queue_limit) : limit_(limit) {}
  CommandQueue(const CommandQueue&) = delete;
  CommandQueue& operator=(const CommandQueue&) = delete;

  // False when the time-out passed with the queue still full; the command is gone
  // either way.
  bool push(SessionCommand command, int64_t timeout_ms);
  std::optional<SessionCommand> pop();
  // Whether a command is queued, sleeping up to the time-out for one.
  bool wait(int64_t timeout_ms);
  std::size_t size() const;

 private:
  const uint64_t limit_;
  mutable std::mutex mutex_;
  std::condition_variable not_full_;
  std::condition_variable not_empty_;
  std::deque<SessionCommand> items_;
};

}  // namespace plena
