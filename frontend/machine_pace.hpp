#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "frontend/dialog_answers.hpp"
#include "frontend/loop_rules.hpp"
#include "frontend/window_services.hpp"

namespace plena::frontend {

// How the running machine is paced: the chosen speed and the turbo key's hold over it, the
// pauses (the user's and the background's), the free run of a fast load, the frames given
// up for the sound, the frame rate shown and whether the loop goes on.
class MachinePace {
 public:
  // Asks the machine to pause (true) or to resume (false).
  using PauseRequest = std::function<void(bool pause)>;

  // A run given a number of frames (a scripted run) takes no steps of its own.
  explicit MachinePace(WindowServices& services, bool frames_limited = false)
      : services_(services), frames_limited_(frames_limited) {}

  std::uint32_t speed() const noexcept { return speed_; }
  bool paused() const noexcept { return paused_; }
  bool auto_paused() const noexcept { return auto_paused_; }
  bool unthrottled() const noexcept { return unthrottled_; }
  // The free runs the session told of: one may start and end between two looks at the pace.
  std::uint64_t free_runs() const noexcept { return free_runs_; }
  // The session runs free because the machine is loading: only at normal speed can that be
  // the reason, since at any other (the turbo key's too) the user asked for it.
  bool fast_loading() const noexcept { return unthrottled_ && loading_ && speed_ == 1; }
  bool turbo_held() const noexcept { return speed_before_fast_forward_.has_value(); }
  bool running() const noexcept { return running_; }
  bool frame_limit_reached() const noexcept { return frame_limit_reached_; }
  const FrameSkip& frame_skip() const noexcept { return frame_skip_; }
  const FrameRate& frame_rate() const noexcept { return frame_rate_; }

  // A new machine starts unpaused and throttled; the chosen speed carries over to it.
  void machine_started() noexcept {
    paused_ = false;
    unthrottled_ = false;
    loading_ = false;
    normal_rate_.restart();
    fast_load_news_.forget();
  }
  // The session's word on its pause and on its free run.
  void set_paused(bool paused) noexcept {
    if (paused != paused_) normal_rate_.restart();
    paused_ = paused;
  }
  void set_unthrottled(bool unthrottled, bool loading) noexcept {
    if (unthrottled != unthrottled_) normal_rate_.restart();
    if (unthrottled && !unthrottled_) ++free_runs_;
    unthrottled_ = unthrottled;
    loading_ = loading;
  }
  // Whether the load the machine runs free for (`loading`) from `now_ns` is one not told yet.
  bool fast_load_is_news(bool loading, std::int64_t now_ns) noexcept { return fast_load_news_.follow(loading, now_ns); }
  void stop() noexcept { running_ = false; }
  void reach_frame_limit() noexcept { frame_limit_reached_ = true; }

  // The speed (0 runs it unlimited) is kept only when the machine took it.
  void change_speed(std::uint32_t speed);
  // While the turbo key is held the machine runs unlimited; its release gives back the speed
  // it had before.
  void start_turbo();
  void end_turbo();
  // The user's pause and resume, and a step of one silent frame (a pause when running).
  void toggle_pause() const;
  void advance_frame() const;
  // A step back of a few seconds, and the list of moments to go back to, asked for once;
  // a machine running is paused while the list is shown. Both need step back enabled.
  void step_back(bool enabled) const;
  void choose_step_back(bool enabled, DialogAnswers& answers) const;
  // Pauses the machine only while the window is in the background (and the user wants
  // that), and resumes only a pause made here, never the user's.
  void follow_background(bool pause_in_background, const PauseRequest& request);

  // Whether the drawing of a new frame is given up so that the sound can catch up.
  bool skip_new_frame(const AudioFill& audio) { return frame_skip_.skip_new_frame(audio, unthrottled_); }
  // The frames the machine has run (`frames`, its own count, not the number of a frame the
  // window shows: one taken before the window was held would count after it), at steady
  // time `now_ns`.
  void count_frames(std::uint64_t frames, std::int64_t now_ns) noexcept {
    frame_rate_.count(frames, now_ns);
    normal_rate_.count(frames, now_ns);
  }
  // The frames the machine really ran at normal speed, as a share of its own rate `rate_hz`
  // (1 when it keeps it, 0 when nothing ran), measured only since the last change of speed,
  // pause or free run: none until such a measure has lasted a second, and at any other speed.
  std::optional<double> normal_speed_share(double rate_hz) const noexcept;

 private:
  WindowServices& services_;
  bool frames_limited_ = false;
  std::uint32_t speed_ = 1;
  std::optional<std::uint32_t> speed_before_fast_forward_;
  bool paused_ = false;
  bool auto_paused_ = false;
  bool unthrottled_ = false;
  bool loading_ = false;
  std::uint64_t free_runs_ = 0;
  bool running_ = true;
  bool frame_limit_reached_ = false;
  FrameSkip frame_skip_;
  FrameRate frame_rate_;
  FrameRate normal_rate_;
  FastLoadNews fast_load_news_;
};

}  // namespace plena::frontend
