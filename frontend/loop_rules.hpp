#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// Small decisions of the main loop's pass, kept apart so they can be checked alone.
namespace plena::frontend {

// The port number N of an option id "joystickN" (one or two decimal digits, N not 0),
// or none for every other id.
std::optional<std::uint32_t> joystick_option_port(std::string_view option_id);

// The steady clock in nanoseconds: status times, report intervals, the frame rate and
// the silent drain measure differences of it.
std::int64_t steady_ns();

// What the skip rule looks at when a new frame arrives.
struct AudioFill {
  bool stream_open = false;
  std::uint64_t target = 0;
  std::uint64_t fill = 0;
};

struct FrameSkip {
  bool skipped_last_frame = false;
  std::uint64_t skipped_frames = 0;

  // Called for each new frame: true when its drawing is given up so that the audio
  // ring can catch up. Never twice in a row, never while unthrottled or without sound.
  bool skip_new_frame(const AudioFill& audio, bool unthrottled);
};

// The frames per second shown in the interface, measured over the last second (from the
// newest count at least a second old, so a count made after the window was held spans
// the hold).
class FrameRate {
 public:
  static constexpr std::int64_t interval_ns = 1'000'000'000;
  // Counts closer together than this are one: the figure moves ten times a second.
  static constexpr std::int64_t sample_ns = 100'000'000;
  // The frames the session has run at steady time `now_ns`; a count that went back (a new
  // machine) starts the measure again.
  void count(std::uint64_t frames, std::int64_t now_ns) noexcept;
  double value() const noexcept { return fps_.value_or(0); }
  // The rate of the last measure; none until one has lasted its interval. 0 is a measure:
  // nothing ran.
  std::optional<double> measured() const noexcept { return fps_; }
  // Forgets the figure: the next count starts a new measure, and there is no value until
  // that measure has lasted its interval.
  void restart() noexcept {
    fps_.reset();
    kept_ = 0;
  }

 private:
  struct Sample {
    std::uint64_t frames = 0;
    std::int64_t time_ns = 0;
  };
  // Enough for a second of counts a tenth of a second apart, and the newest before it.
  static constexpr std::size_t max_samples = interval_ns / sample_ns + 2;
  std::optional<double> fps_;
  std::array<Sample, max_samples> samples_{};  // oldest first
  std::size_t kept_ = 0;
};

// Whether a free run of the machine is a load not told yet. One load runs free in several
// stretches (a tape's blocks, the typing that starts it), with short ones at the machine's
// own pace between them: a stretch that starts within `same_load_ns` of the end of the
// one before goes on with the same load.
class FastLoadNews {
 public:
  static constexpr std::int64_t same_load_ns = 6'000'000'000;
  // The machine runs free (or not) from `now_ns`: true only when a free run starts a new load.
  bool follow(bool free, std::int64_t now_ns) noexcept;
  // A new machine: its first free run is news.
  void forget() noexcept { *this = {}; }

 private:
  bool free_ = false;
  std::optional<std::int64_t> ended_ns_;
};

}  // namespace plena::frontend
