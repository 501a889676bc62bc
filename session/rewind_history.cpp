/*
 * Keeps compressed machine states, oldest first, and thins them as they age. A push stamps the new
 * point with the public frame_counter, which the owner advances, then drops points by age and by
 * byte budget. Looking a point up changes nothing, while find cuts the history back to it. Each
 * removal must also lower total_bytes_, on which the budget check rests.
 */
#include "session/rewind_history.hpp"

#include <algorithm>
#include <cmath>

namespace plena {

uint32_t rewind_period(double refresh_hz) {
  const double rate = refresh_hz > 0.0 ? refresh_hz : 50.0;  // also catches NaN
  const long period = std::lround(std::clamp(rate, 1.0, 1000.0));
  return period > 0 ? static_cast<uint32_t>(period) : 1u;
}

RewindHistory::RewindHistory(uint32_t period, uint64_t budget) : period_(period == 0 ? 1 : period), budget_(budget) {}

namespace {

// Older points survive only on coarser period numbers, and none past 300 periods.
bool keeps(uint64_t age, uint64_t period_number) {
  if (age < 10) return true;
  // Tests the point's own period number, not its age, so the choice stays the same on later
  // passes. A multiple of 30 also passes the tests for 5 and 10, so the finer steps never drop
  // what a coarser one keeps.
  if (age < 30) return period_number % 5 == 0;
  if (age < 60) return period_number % 10 == 0;
  if (age < 300) return period_number % 30 == 0;
  return false;
}

}  // namespace

std::deque<RewindPoint>::iterator RewindHistory::erase(std::deque<RewindPoint>::iterator it) {
  total_bytes_ -= it->state.size();
  return points_.erase(it);
}

void RewindHistory::push(std::vector<uint8_t> state, uint64_t raw_size, Thumbnail thumbnail) {
  total_bytes_ += state.size();
  points_.push_back(RewindPoint{next_id_++, frame_counter, std::move(state), raw_size, std::move(thumbnail)});

  const uint64_t now = frame_counter / period_;
  for (auto it = points_.begin(); it != points_.end() && std::next(it) != points_.end();) {
    const uint64_t number = it->frame / period_;
    const uint64_t age = now > number ? now - number : 0;
    it = keeps(age, number) ? std::next(it) : erase(it);
  }

  while (points_.size() > 1 && total_bytes_ > budget_) erase(points_.begin());
}

const RewindPoint* RewindHistory::lookup(uint64_t id) const {
  const auto it = std::find_if(points_.begin(), points_.end(), [id](const RewindPoint& p) { return p.id == id; });
  return it == points_.end() ? nullptr : &*it;
}

const RewindPoint* RewindHistory::find(uint64_t id) {
  if (lookup(id) == nullptr) return nullptr;
  // Ends because lookup has found the id; with an unknown one the loop would run the deque empty.
  while (points_.back().id != id) {
    total_bytes_ -= points_.back().state.size();
    points_.pop_back();
  }
  frame_counter = points_.back().frame;
  return &points_.back();
}

void RewindHistory::clear() {
  // The swap gives the storage back as well. The id counter goes on, so ids are not reused.
  std::deque<RewindPoint>().swap(points_);
  total_bytes_ = 0;
}

uint64_t rewind_age(uint64_t frame_counter, uint64_t point_frame, uint32_t period) {
  if (period == 0) period = 1;
  const uint64_t d = frame_counter > point_frame ? frame_counter - point_frame : 0;
  // With a period of 50, 74 frames give 99 / 50 = 1 and 75 give 100 / 50 = 2.
  return (d + period / 2) / period;
}

std::vector<RewindListEntry> RewindHistory::list() const {
  std::vector<RewindListEntry> entries;
  entries.reserve(points_.size());
  for (auto it = points_.rbegin(); it != points_.rend(); ++it) {
    entries.push_back(RewindListEntry{it->id, rewind_age(frame_counter, it->frame, period_), it->thumbnail});
  }
  return entries;
}

}  // namespace plena
