/*
 * Keeps commands in first-in, first-out order under one mutex, with one condition for each
 * direction: push waits for room and signals that a command is there, while pop never waits and
 * signals the room it made.
 */
#include "session/command_queue.hpp"

#include <utility>

#include "session/queue_clock.hpp"

namespace plena {

bool CommandQueue::push(SessionCommand command, int64_t timeout_ms) {
  {
    std::unique_lock lock(mutex_);
    if (!wait_until_ready(not_full_, lock, timeout_ms, [&] { return items_.size() < limit_; })) return false;
    items_.push_back(std::move(command));
  }
  not_empty_.notify_one();
  return true;
}

std::optional<SessionCommand> CommandQueue::pop() {
  std::optional<SessionCommand> taken;
  {
    std::lock_guard lock(mutex_);
    // Nothing was removed, so no sender is woken.
    if (items_.empty()) return taken;
    taken.emplace(std::move(items_.front()));
    items_.pop_front();
  }
  not_full_.notify_one();
  return taken;
}

// The command stays queued; pop takes it.
bool CommandQueue::wait(int64_t timeout_ms) {
  std::unique_lock lock(mutex_);
  return wait_until_ready(not_empty_, lock, timeout_ms, [&] { return !items_.empty(); });
}

std::size_t CommandQueue::size() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

}  // namespace plena
