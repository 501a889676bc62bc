#include "session/event_queue.hpp"

#include <iterator>
#include <utility>

#include "session/queue_clock.hpp"

namespace plena {

void EventQueue::push(SessionEvent event) {
  {
    std::lock_guard lock(mutex_);
    if (items_.size() >= limit_) {
      // A kind that floods the queue (an overrun on every frame while the sound device
      // lags) gives up its own oldest event first: otherwise the flood pushes out the
      // answers queued among it, and a saved state or a pause is never reported.
      auto dropped = items_.end();
      for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (!event_kind_droppable(it->index())) continue;
        if (dropped == items_.end()) dropped = it;
        if (it->index() == event.index()) {
          dropped = it;
          break;
        }
      }
      if (dropped != items_.end()) items_.erase(dropped);
    }
    items_.push_back(std::move(event));
  }
  not_empty_.notify_one();
  if (pushed_ != nullptr) pushed_->notify();
}

bool EventQueue::wait(int64_t timeout_ms) {
  std::unique_lock lock(mutex_);
  return wait_until_ready(not_empty_, lock, timeout_ms, [&] { return !items_.empty(); });
}

std::vector<SessionEvent> EventQueue::take_all() {
  std::vector<SessionEvent> taken;
  std::deque<SessionEvent> emptied;
  {
    std::lock_guard lock(mutex_);
    taken.reserve(items_.size());
    std::move(items_.begin(), items_.end(), std::back_inserter(taken));
    emptied.swap(items_);
  }
  return taken;
}

std::size_t EventQueue::size() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

}  // namespace plena
