#pragma once
#include <cstdint>
#include <expected>
#include <optional>

#include "session/session_config.hpp"
#include "session/session_error.hpp"
#include "session/video_frame.hpp"

namespace plena::cli {

// What a headless run is told.
struct HeadlessRequest {
  uint64_t frames = 0;  // must not be 0
  // Frames of media idleness after which a load counts as ended.
  std::optional<uint64_t> stop_after_load;
};
using HeadlessLimits = HeadlessRequest;

struct HeadlessResult {
  VideoFrame frame;  // the picture of the run's last frame
  uint64_t frames = 0;
  uint32_t video_crc32 = 0;
  uint32_t audio_crc32 = 0;  // every sample taken, as little-endian 16-bit values in ring order
  uint64_t audio_samples = 0;
  uint32_t sample_rate = 0;
  uint32_t channels = 0;
  bool load_end = false;
  // Something the machine wrote (a working copy, a save-memory file) could not be saved;
  // the session has logged what.
  bool output_lost = false;
  // The start-up program or text was not in the machine whole when the frames ran out: the
  // run has its picture all the same, and ends failed with this error (logged already).
  std::optional<SessionError> start_up_unfinished;
};

inline constexpr uint64_t headless_timeout_ms = 30000;

// CRC-32 of the visible bytes of each row, top to bottom; 0 for a frame in no known
// format or whose pixels do not cover its rows.
uint32_t visible_frame_crc32(const VideoFrame& frame);

// Runs the machine of the configuration, paused at start, through one RunFrames
// command and gathers its last picture and all its sound, then stops the session so that
// what the machine wrote is saved. The session has ended when this returns. A file the
// run could not write does not cut it short: it is told in `output_lost`.
std::expected<HeadlessResult, SessionError> run_headless(SessionConfig config, const HeadlessRequest& request,
                                                         uint64_t timeout_ms);

}  // namespace plena::cli
