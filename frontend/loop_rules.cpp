/*
 * Makes the main loop's small timing and parsing decisions. The stateful rules compare each call
 * with what they kept from earlier ones, so calls must come in time order.
 */
#include "frontend/loop_rules.hpp"

#include <algorithm>
#include <chrono>

namespace plena::frontend {

std::int64_t steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::optional<std::uint32_t> joystick_option_port(std::string_view option_id) {
  constexpr std::string_view word = "joystick";
  if (!option_id.starts_with(word)) return std::nullopt;
  // "joystick12" builds 1, then 12; "joystick0", "joystick123" and a bare "joystick" give none.
  const std::string_view digits = option_id.substr(word.size());
  if (digits.empty() || digits.size() > 2) return std::nullopt;
  std::uint32_t port = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (port == 0) return std::nullopt;
  return port;
}

bool FrameSkip::skip_new_frame(const AudioFill& audio, bool unthrottled) {
  // With a target of 4096, drawing is given up only below 1024.
  if (audio.stream_open && !unthrottled && audio.target != 0 && !skipped_last_frame && audio.fill < audio.target / 4) {
    skipped_last_frame = true;
    ++skipped_frames;
    return true;
  }
  skipped_last_frame = false;
  return false;
}

void FrameRate::count(std::uint64_t frames, std::int64_t now_ns) noexcept {
  if (kept_ > 0 && frames < samples_[kept_ - 1].frames) kept_ = 0;
  if (kept_ > 0 && now_ns - samples_[kept_ - 1].time_ns < sample_ns) return;
  // Only the newest count at least a second old is needed before the ones of the last second.
  std::size_t drop = 0;
  while (drop + 1 < kept_ && now_ns - samples_[drop + 1].time_ns >= interval_ns) ++drop;
  // The array holds 12 counts; when it is full and none is old enough to drop, the oldest goes so
  // that the write below stays in bounds.
  if (kept_ == samples_.size() && drop == 0) drop = 1;
  std::copy(samples_.begin() + static_cast<std::ptrdiff_t>(drop), samples_.begin() + static_cast<std::ptrdiff_t>(kept_),
            samples_.begin());
  kept_ -= drop;
  samples_[kept_++] = Sample{frames, now_ns};
  const Sample& first = samples_[0];
  const std::int64_t elapsed = now_ns - first.time_ns;
  // Until a full second is covered, the earlier figure stays.
  if (elapsed < interval_ns) return;
  fps_ = static_cast<double>(frames - first.frames) / (static_cast<double>(elapsed) / 1e9);
}

bool FastLoadNews::follow(bool free, std::int64_t now_ns) noexcept {
  if (free == free_) return false;
  free_ = free;
  if (!free) {
    ended_ns_ = now_ns;
    return false;
  }
  // A run that ended at 10 s makes one starting at 13 s the same load, and one at 16 s a new one.
  return !ended_ns_ || now_ns - *ended_ns_ >= same_load_ns;
}

}  // namespace plena::frontend
