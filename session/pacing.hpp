#pragma once
#include <cstdint>

namespace plena {

// An unthrottled session shows at most one frame per this interval (about 60 a second).
inline constexpr int64_t display_interval_ns = 16'666'000;
// Without a positive refresh rate a frame lasts 20 ms (50 Hz).
inline constexpr int64_t default_frame_period_ns = 20'000'000;
// One pacing sleep never lasts longer than this.
inline constexpr int64_t longest_pace_sleep_ns = 50'000'000;

// The session runs free of audio pacing unless a RunFrames is in progress: at any
// speed but 1, or at speed 1 while the core fast-loads and that is allowed.
bool run_unthrottled(bool run_frames_active, uint32_t speed, bool fast_loading);

// Wall-clock pacing at speed 2 and above: where `pace_frames` frames after the anchor
// are due, in ns after the anchor; 0 when the period is not usable or the product
// overflows.
uint64_t pace_target_ns(double refresh_hz, uint64_t pace_frames, uint32_t speed);

// How long to sleep to reach the target, given the time since the anchor.
int64_t pace_delay_ns(uint64_t target_ns, int64_t elapsed_ns);

// Sleeps until at least `ns` of steady time have passed.
void sleep_steady_ns(int64_t ns);

}  // namespace plena
