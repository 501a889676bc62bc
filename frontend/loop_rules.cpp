#include "frontend/loop_rules.hpp"

#include <chrono>

namespace plena::frontend {

std::int64_t steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::optional<std::uint32_t> joystick_option_port(std::string_view option_id) {
  constexpr std::string_view word = "joystick";
  if (!option_id.starts_with(word)) return std::nullopt;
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
  if (audio.stream_open && !unthrottled && audio.target != 0 && !skipped_last_frame && audio.fill < audio.target / 4) {
    skipped_last_frame = true;
    ++skipped_frames;
    return true;
  }
  skipped_last_frame = false;
  return false;
}

void FrameRate::count(std::uint64_t frame, std::int64_t now_ns) noexcept {
  if (frame < frame_ || restarting_) {
    frame_ = frame;
    time_ns_ = now_ns;
    restarting_ = false;
    return;
  }
  const std::int64_t elapsed = now_ns - time_ns_;
  if (elapsed < interval_ns) return;
  fps_ = static_cast<double>(frame - frame_) / (static_cast<double>(elapsed) / 1e9);
  frame_ = frame;
  time_ns_ = now_ns;
}

bool FastLoadNews::follow(bool free, std::int64_t now_ns) noexcept {
  if (free == free_) return false;
  free_ = free;
  if (!free) {
    ended_ns_ = now_ns;
    return false;
  }
  return !ended_ns_ || now_ns - *ended_ns_ >= same_load_ns;
}

}  // namespace plena::frontend
