#pragma once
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

}  // namespace plena::frontend
