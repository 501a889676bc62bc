#include "session/command_queue.hpp"

#include <utility>

#include "session/queue_clock.hpp"

namespace plena {

bool CommandQueue::push(SessionCommand command, int64_t timeout_ms) {
  {
    std::unique_lock lock(mutex_);
    const int64_t deadline = deadline_after_ms(steady_now_ns(), timeout_ms);
    while (items_.size() >= limit_) {
      const int64_t now = steady_now_ns();
      if (now >= deadline) return false;
      not_full_.wait_for(lock, wait_slice(now, deadline));
    }
    items_.push_back(std::move(command));
  }
  not_empty_.notify_one();
  return true;
}

std::optional<SessionCommand> CommandQueue::pop() {
  std::optional<SessionCommand> taken;
  {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return taken;
    taken.emplace(std::move(items_.front()));
    items_.pop_front();
  }
  not_full_.notify_one();
  return taken;
}

bool CommandQueue::wait(int64_t timeout_ms) {
  std::unique_lock lock(mutex_);
  const int64_t deadline = deadline_after_ms(steady_now_ns(), timeout_ms);
  while (items_.empty()) {
    const int64_t now = steady_now_ns();
    if (now >= deadline) return false;
    not_empty_.wait_for(lock, wait_slice(now, deadline));
  }
  return true;
}

std::size_t CommandQueue::size() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

}  // namespace plena
