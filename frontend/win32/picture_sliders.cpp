/*
 * Keeps the current picture values and turns user actions into two pending flags: changed, with a
 * copy of the values, and finished, when an adjustment ends. The flags add up until take(), so
 * several moves between two calls arrive as one request with the latest values.
 */
#include "frontend/win32/picture_sliders.hpp"

#include <algorithm>
#include <limits>

namespace plena::frontend::win32 {

namespace {
std::int32_t clamp_to_row(std::size_t row, std::int64_t value) {
  const PictureRange& range = picture_ranges[row];
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, range.min, range.max));
}
}  // namespace

// pending_ is left as it is, so a request not yet taken survives a reopening.
void PictureSliders::open(const PictureSettings& values) {
  values_ = values;
  dragging_ = false;
}

void PictureSliders::changed() {
  pending_.values = values_;
  pending_.changed = true;
}

void PictureSliders::finished() { pending_.finished = true; }

void PictureSliders::scroll(std::size_t row, std::int64_t position, bool thumb_track) {
  if (row >= picture_control_count) return;
  // A position past 32 bits is no position the slider can have.
  if (position < std::numeric_limits<std::int32_t>::min() || position > std::numeric_limits<std::int32_t>::max()) {
    position = 0;
  }
  const std::int32_t value = clamp_to_row(row, position);
  bool moved = false;
  if (value != values_[row]) {
    values_[row] = value;
    dragging_ = true;
    moved = true;
  }
  bool ended = false;
  // Dragging from 0 to 30 gives changed while the thumb is held; the release at 30 moves nothing
  // and gives only finished. A key step gives both in one call.
  if (!thumb_track && dragging_) {
    dragging_ = false;
    ended = true;
  }
  if (moved) changed();
  if (ended) finished();
}

void PictureSliders::normal(std::size_t row) {
  if (row >= picture_control_count) return;
  const std::int32_t neutral = clamp_to_row(row, picture_ranges[row].neutral);
  if (neutral != values_[row]) {
    values_[row] = neutral;
    dragging_ = false;
    changed();
    finished();
  } else if (dragging_) {
    // The drag already stands at neutral: nothing changes, but the adjustment still has to end.
    dragging_ = false;
    finished();
  }
}

void PictureSliders::reset() {
  values_ = PictureSettings{};
  dragging_ = false;
  changed();
  finished();
}

void PictureSliders::close() {
  if (dragging_) finished();
  dragging_ = false;
}

// Sets no pending flag, so values that came from outside are not sent back as a request.
bool PictureSliders::set_from_outside(const PictureSettings& values) {
  if (dragging_ || values == values_) return false;
  values_ = values;
  return true;
}

PictureRequests PictureSliders::take() {
  PictureRequests out = pending_;
  pending_.changed = false;
  pending_.finished = false;
  return out;
}

bool PictureSliders::normal_enabled(std::size_t row) const {
  return row < picture_control_count && values_[row] != picture_ranges[row].neutral;
}

bool PictureSliders::reset_enabled() const {
  for (std::size_t row = 0; row < picture_control_count; ++row) {
    if (normal_enabled(row)) return true;
  }
  return false;
}

}  // namespace plena::frontend::win32
