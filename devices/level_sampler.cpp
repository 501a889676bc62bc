#include "devices/level_sampler.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace plena {

namespace {

// A span of cycles times the rate can pass 64 bits when a time is far out; the count of
// samples it closes is still exact in 128 bits.
__extension__ typedef unsigned __int128 Units;

constexpr std::uint16_t kBlockVersion = 1;

}  // namespace

LevelSampler::LevelSampler(std::uint32_t clock, std::uint32_t rate, std::uint64_t frame_cycles)
    : clock_(std::max<std::uint32_t>(clock, 1)),
      rate_(std::max<std::uint32_t>(rate, 1)),
      frame_cycles_(frame_cycles),
      room_(frame_cycles * rate_ / clock_ + 2) {
  filling_.reserve(room_);
  finished_.reserve(room_);
}

void LevelSampler::append(std::int64_t sample) {
  if (filling_.size() < room_) {
    // Only a damaged state can push the average out of range; it is held at the edge.
    sample = std::clamp<std::int64_t>(sample, std::numeric_limits<std::int16_t>::min(),
                                      std::numeric_limits<std::int16_t>::max());
    filling_.push_back(static_cast<std::int16_t>(sample));
  }
}

void LevelSampler::integrate(std::uint64_t cycles) {
  if (cycles == 0) {
    return;
  }
  Units units = static_cast<Units>(cycles) * rate_;
  const std::uint64_t to_close = clock_ - position_;
  if (units < to_close) {
    accumulator_ += static_cast<std::int64_t>(units) * level_;
    position_ += static_cast<std::uint64_t>(units);
    return;
  }
  accumulator_ += static_cast<std::int64_t>(to_close) * level_;
  append(accumulator_ / static_cast<std::int64_t>(clock_));
  units -= to_close;
  // Every further whole sample lies at the one level: its average is the level itself.
  const Units whole = units / clock_;
  const std::uint64_t left = static_cast<std::uint64_t>(units % clock_);
  const std::uint64_t free = room_ - std::min<std::uint64_t>(room_, filling_.size());
  const auto count = static_cast<std::size_t>(std::min<Units>(whole, free));
  filling_.insert(filling_.end(), count, level_);
  position_ = left;
  accumulator_ = static_cast<std::int64_t>(left) * level_;
}

void LevelSampler::end_frame(std::uint64_t frame_end) {
  if (last_t_ > frame_end) {
    // The level was set beyond this frame's end: that span belongs to the next frame.
    last_t_ -= frame_end;
  } else {
    integrate(frame_end - last_t_);
    last_t_ = 0;
  }
  std::swap(filling_, finished_);
  filling_.clear();
}

void LevelSampler::reset() {
  level_ = 0;
  last_t_ = 0;
  position_ = 0;
  accumulator_ = 0;
  filling_.clear();
}

void LevelSampler::sanitize() {
  position_ %= clock_;
  const std::int64_t limit = static_cast<std::int64_t>(clock_) << 15;
  accumulator_ = std::clamp(accumulator_, -limit, limit);
  // A time far past the frame would hold the level for hours of emulated time.
  last_t_ = std::min(last_t_, frame_cycles_);
}

template <class Io, class Self>
void LevelSampler::walk(Io& io, Self& self) {
  io.block("beeper", kBlockVersion, self, [](auto& io, auto& s) {
    io.field("level", s.level_);
    io.field("last_t", s.last_t_);
    io.field("position", s.position_);
    io.field("accumulator", s.accumulator_);
  });
}

void LevelSampler::state(sdk::StateSave& io) const { walk(io, *this); }

void LevelSampler::state(sdk::StateLoad& io) { walk(io, *this); }

void LevelSampler::save_state(sdk::StateWriter& writer) const {
  sdk::StateSave io(writer);
  state(io);
}

void LevelSampler::load_state(sdk::StateReader& reader) {
  sdk::load_whole(reader, [this](sdk::StateLoad& io) { state(io); });
}

}  // namespace plena
