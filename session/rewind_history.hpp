#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "session/rewind_list.hpp"
#include "session/video_frame.hpp"

namespace plena {

// One saved moment of the machine: its state as a zlib stream and a small picture.
struct RewindPoint {
  uint64_t id = 0;
  uint64_t frame = 0;  // frame_counter when taken, a multiple of the period
  std::vector<uint8_t> state;
  uint64_t raw_size = 0;
  Thumbnail thumbnail;
};

// Frames between two rewind points: about one emulated second of the machine.
uint32_t rewind_period(double refresh_hz);

// How many periods lie between a point's frame and a later frame counter, rounded to
// nearest with halves up; 0 when the point is not older.
uint64_t rewind_age(uint64_t frame_counter, uint64_t point_frame, uint32_t period);

// The session's compressed state points, oldest first. Recent seconds stay dense and
// older minutes sparse (at most 25 points), and the states are held under a byte budget
// in which the newest point always survives.
class RewindHistory {
 public:
  RewindHistory(uint32_t period, uint64_t budget);

  void push(std::vector<uint8_t> state, uint64_t raw_size, Thumbnail thumbnail);

  // Looks a point up without changing anything.
  const RewindPoint* lookup(uint64_t id) const;
  // Makes the point the newest one: every newer point is dropped and the frame counter
  // goes back to the point's frame. Null, and nothing changed, for an unknown id.
  const RewindPoint* find(uint64_t id);
  void clear();
  // Newest first.
  std::vector<RewindListEntry> list() const;

  uint32_t period() const { return period_; }
  uint64_t budget() const { return budget_; }
  uint64_t total_bytes() const { return total_bytes_; }
  uint64_t next_id() const { return next_id_; }
  const std::deque<RewindPoint>& points() const { return points_; }

  uint64_t frame_counter = 0;

 private:
  std::deque<RewindPoint>::iterator erase(std::deque<RewindPoint>::iterator it);

  uint32_t period_ = 1;
  uint64_t budget_ = 0;
  uint64_t next_id_ = 1;
  uint64_t total_bytes_ = 0;
  std::deque<RewindPoint> points_;
};

}  // namespace plena
