#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "sdk/state_fields.hpp"

namespace plena {

// Turns a level that changes at exact machine cycles (a beeper bit, the tape signal, the
// sum of the AY channels) into 16-bit samples at the host's rate. Each sample is the exact
// average of the level over the cycles it covers, kept in integer units of
// 1/(clock × rate) second so that no rounding ever drifts. Work is done only when the level
// changes and at the end of a frame. Times are machine cycles from the start of the frame.
class LevelSampler {
 public:
  // Clock and rate of 0 are taken as 1. Both buffers get room for one frame's samples plus
  // two once, here; they are swapped at each frame's end and never grow.
  LevelSampler(std::uint32_t clock, std::uint32_t rate, std::uint64_t frame_cycles);

  void set_level(std::uint64_t t, std::int16_t level) {
    if (level == level_) {
      return;
    }
    if (t > last_t_) {
      integrate(t - last_t_);
      last_t_ = t;
    }
    level_ = level;
  }

  // Closes the frame at frame_end and hands its samples to finished(). A sample in progress
  // carries over, so sample boundaries do not depend on frame boundaries.
  void end_frame(std::uint64_t frame_end);
  // The samples of the frame closed last; valid until the next end_frame.
  std::span<const std::int16_t> finished() const noexcept { return finished_; }

  void reset();
  // After a state load: brings the loaded sums and time back within what the sampler can
  // reach by itself, so a damaged state cannot stall or overflow it.
  void sanitize();

  void save_state(sdk::StateWriter& writer) const;
  // Reads a "beeper" block into the sampler; on failure the reader holds the error and the
  // sampler is unchanged.
  void load_state(sdk::StateReader& reader);

  std::int16_t level() const noexcept { return level_; }
  std::uint64_t last_t() const noexcept { return last_t_; }
  std::uint64_t position() const noexcept { return position_; }
  std::int64_t accumulator() const noexcept { return accumulator_; }
  std::uint32_t clock() const noexcept { return clock_; }
  std::uint32_t rate() const noexcept { return rate_; }
  // Samples a frame may hold; later ones are dropped.
  std::uint64_t room() const noexcept { return room_; }

  // The "beeper" block in either direction, for owners that walk it among their own blocks.
  void state(sdk::StateSave& io) const;
  void state(sdk::StateLoad& io);

 private:
  template <class Io, class Self>
  static void walk(Io& io, Self& self);
  void integrate(std::uint64_t cycles);
  void append(std::int64_t sample);

  std::uint32_t clock_;
  std::uint32_t rate_;
  std::uint64_t frame_cycles_;
  std::uint64_t room_;
  std::int16_t level_ = 0;
  std::uint64_t last_t_ = 0;
  std::uint64_t position_ = 0;
  std::int64_t accumulator_ = 0;
  std::vector<std::int16_t> filling_;
  std::vector<std::int16_t> finished_;
};

}  // namespace plena
