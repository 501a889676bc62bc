/*
 * Turns the user's pace choices into commands posted to the session. Posting a pause or resume
 * leaves paused_ as it was until set_paused brings the session's word, so decisions here rest on
 * the last state reported.
 */
#include "frontend/machine_pace.hpp"

#include "defs/ui_language.hpp"

namespace plena::frontend {

void MachinePace::change_speed(std::uint32_t speed) {
  if (!services_.post(commands::SetSpeed{speed})) return;
  // Asking again for the speed in force keeps the measure going.
  if (speed != speed_) normal_rate_.restart();
  speed_ = speed;
}

std::optional<double> MachinePace::normal_speed_share(double rate_hz) const noexcept {
  const std::optional<double> rate = normal_rate_.measured();
  // Written as a negation so that a NaN rate is turned away too; 45 frames measured against a rate
  // of 50 give 0.9.
  if (speed_ != 1 || unthrottled_ || paused_ || !(rate_hz > 0) || !rate) return std::nullopt;
  return *rate / rate_hz;
}

void MachinePace::start_turbo() {
  // A second start while held would save 0 as the speed to restore.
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
    // A pause already in force stays unmarked, so the return to the foreground does not lift it.
    if (!auto_paused_ && !paused_) {
      request(true);
      auto_paused_ = true;
    }
  } else if (auto_paused_) {
    request(false);
    auto_paused_ = false;
  }
}

void MachinePace::toggle_pause() const {
  services_.post(paused_ ? SessionCommand{commands::Resume{}} : SessionCommand{commands::Pause{}});
}

void MachinePace::advance_frame() const {
  if (frames_limited_) return;
  services_.post(paused_ ? SessionCommand{commands::RunFrames{1, true, std::nullopt}}
                         : SessionCommand{commands::Pause{}});
}

void MachinePace::step_back(bool enabled) const {
  if (enabled) {
    services_.post(commands::RewindTo{});
  } else {
    services_.show_error(current_ui_string(UiText::step_back_off));
  }
}

void MachinePace::choose_step_back(bool enabled, DialogAnswers& answers) const {
  if (!enabled) {
    services_.show_error(current_ui_string(UiText::step_back_off));
  } else if (!answers.rewind_list_asked()) {
    // Noted before the pause is posted: a machine already paused is not marked for resuming.
    const bool resume = !paused_;
    if (resume) services_.post(commands::Pause{});
    answers.ask_rewind_list(services_.post(commands::ListRewind{}), resume);
  }
}

}  // namespace plena::frontend
