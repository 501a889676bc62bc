#include "frontend/machine_pace.hpp"

namespace plena::frontend {

void MachinePace::change_speed(std::uint32_t speed) {
  if (request_speed_(speed)) speed_ = speed;
}

void MachinePace::start_turbo() {
  if (speed_before_fast_forward_) return;
  speed_before_fast_forward_ = speed_;
  change_speed(0);
}

void MachinePace::end_turbo() {
  if (!speed_before_fast_forward_) return;
  const std::uint32_t restored = *speed_before_fast_forward_;
  speed_before_fast_forward_.reset();
  change_speed(restored);
}

void MachinePace::follow_background(bool pause_in_background, const PauseRequest& request) {
  if (pause_in_background) {
    if (!auto_paused_ && !paused_) {
      request(true);
      auto_paused_ = true;
    }
  } else if (auto_paused_) {
    request(false);
    auto_paused_ = false;
  }
}

}  // namespace plena::frontend
