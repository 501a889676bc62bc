/*
 * Runs an emulation session through a single RunFrames command and gathers what comes out.
 * run_headless sends the command, then loops over sound, events and pictures until the run is
 * done, an error ends it or nothing moves for too long. AudioTap sums up the sound and
 * visible_frame_crc32 the last picture. finish_session then sends Stop and reads events until the
 * session ends or the time is up.
 */
#include "tools/headless_run.hpp"

#include <array>
#include <limits>
#include <memory>
#include <utility>
#include <variant>

#include <zlib.h>

#include "session/emulation_session.hpp"
#include "session/frame_image.hpp"
#include "session/queue_clock.hpp"
#include "tools/headless_messages.hpp"

namespace plena::cli {

namespace {

constexpr std::size_t audio_chunk = 4096;
// Only bounds how often the progress check runs while nothing arrives; audio and events
// wake the run at once.
constexpr int64_t output_wait_ns = 2'000'000;
constexpr int64_t send_timeout_ms = 100;

SessionError failure(ErrorKind kind, std::string_view message) { return SessionError{kind, std::string(message), {}}; }

// The run is the ring's only reader; what it takes goes into the CRC as little-endian
// 16-bit values whatever the host's byte order.
class AudioTap {
 public:
  // Reads until the ring gives nothing. The CRC carries on from one piece to the next, so the
  // result does not depend on how the samples were split between reads.
  void drain(AudioRing& ring) {
    for (;;) {
      const std::size_t n = ring.read(samples_);
      if (n == 0) return;
      for (std::size_t i = 0; i < n; ++i) {
        const auto value = static_cast<uint16_t>(samples_[i]);
        // Low byte first: a sample of -2 is 0xFFFE and goes in as FE FF.
        bytes_[2 * i] = static_cast<uint8_t>(value);
        bytes_[2 * i + 1] = static_cast<uint8_t>(value >> 8);
      }
      crc_ = static_cast<uint32_t>(::crc32(crc_, bytes_.data(), static_cast<uInt>(2 * n)));
      count_ += n;
    }
  }
  uint32_t crc() const { return crc_; }
  uint64_t count() const { return count_; }

 private:
  std::array<int16_t, audio_chunk> samples_{};
  std::array<uint8_t, 2 * audio_chunk> bytes_{};
  uint32_t crc_ = 0;
  uint64_t count_ = 0;
};

// Stops the session and waits for its end, when the media are written back for the last
// time; true when something could not be written.
bool finish_session(EmulationSession& session, int64_t timeout_ns) {
  bool lost = false;
  if (!session.commands.push(commands::Stop{}, send_timeout_ms)) return lost;
  const int64_t start = steady_now_ns();
  for (;;) {
    const uint64_t ticket = session.output_ready.ticket();
    for (SessionEvent& event : session.events.take_all()) {
      if (auto* error = std::get_if<events::ErrorReported>(&event)) {
        // Once set, the loss stays set; an error marked as retried does not count.
        lost = lost || (error->error.output_lost && !error->error.retried);
      }
      if (std::holds_alternative<events::SessionEnded>(event)) return lost;
    }
    if (steady_now_ns() - start > timeout_ns) return lost;
    session.output_ready.wait_for(ticket, output_wait_ns);
  }
}

}  // namespace

uint32_t visible_frame_crc32(const VideoFrame& frame) {
  const uint64_t bpp = bytes_per_pixel(frame.pixel_format);
  if (bpp == 0 || frame.height == 0) return 0;
  const uint64_t row = uint64_t{frame.width} * bpp;
  // Done in 64 bits, so that pitch times height cannot wrap and let a short buffer through. The
  // last row must have its padding too.
  if (frame.pitch < row || frame.pixels.size() < uint64_t{frame.pitch} * frame.height) return 0;
  uLong crc = ::crc32(0, nullptr, 0);
  // Steps by the pitch but reads only the row: with 1024 visible bytes and a pitch of 1088, the 64
  // bytes of padding never reach the CRC.
  for (uint64_t y = 0; y < frame.height; ++y) {
    crc = ::crc32(crc, frame.pixels.data() + y * frame.pitch, static_cast<uInt>(row));
  }
  return static_cast<uint32_t>(crc);
}

std::expected<HeadlessResult, SessionError> run_headless(SessionConfig config, const HeadlessRequest& request,
                                                         uint64_t timeout_ms) {
  if (request.frames == 0) return std::unexpected(failure(ErrorKind::invalid_argument, headless_msg::frames_zero));
  // Set whatever the caller chose, so that the frames to run are those the command asks for.
  config.start_paused = true;
  auto session = std::make_unique<EmulationSession>(std::move(config));

  commands::RunFrames run;
  run.frames = request.frames;
  run.stop_after_load = request.stop_after_load;
  if (!session->commands.push(run, send_timeout_ms)) {
    return std::unexpected(failure(ErrorKind::internal, headless_msg::send_failed));
  }

  // Above 9223372036854 ms the product would overflow, so the timeout stays at the largest value
  // instead.
  const int64_t timeout_ns = timeout_ms > uint64_t{std::numeric_limits<int64_t>::max()} / 1'000'000
                                 ? std::numeric_limits<int64_t>::max()
                                 : static_cast<int64_t>(timeout_ms) * 1'000'000;
  AudioTap audio;
  HeadlessResult result;
  int64_t last_progress = steady_now_ns();
  uint64_t last_samples = 0;
  for (;;) {
    // The ticket comes first: whatever the emulation thread adds after it ends the wait.
    const uint64_t ticket = session->output_ready.ticket();
    audio.drain(session->audio_ring);
    if (session->events.size() == 0) session->output_ready.wait_for(ticket, output_wait_ns);
    std::optional<events::RunFramesDone> done;
    for (SessionEvent& event : session->events.take_all()) {
      if (auto* started = std::get_if<events::MachineStarted>(&event)) {
        result.sample_rate = started->sample_rate;
        result.channels = started->channels;
      } else if (auto* error = std::get_if<events::ErrorReported>(&event)) {
        // The order matters: a file that could not be written is only noted, an unfinished
        // start-up at the run's end is kept beside the picture, and any other error ends the run
        // here.
        if (error->error.output_lost) {
          if (!error->error.retried) result.output_lost = true;
          continue;
        }
        if (error->error.start_up && error->error.at_run_end) {
          result.start_up_unfinished = std::move(error->error);
          continue;
        }
        return std::unexpected(std::move(error->error));
      } else if (std::holds_alternative<events::SessionEnded>(event)) {
        return std::unexpected(failure(ErrorKind::internal, headless_msg::ended_early));
      } else if (auto* finished = std::get_if<events::RunFramesDone>(&event)) {
        done = *finished;
        break;
      }
    }
    if (done) {
      // Samples may have arrived since the drain at the top of this round; without a second one
      // the CRC and the count could miss the end of the sound.
      audio.drain(session->audio_ring);
      // The result is ignored because an earlier round's progress check may already have taken the
      // last picture, which is then still in front. The frame number below tells whether it is the
      // right one.
      session->frame_buffers.take_newest();
      const VideoFrame& frame = session->frame_buffers.front_frame();
      if (frame.frame != done->frames)
        return std::unexpected(failure(ErrorKind::internal, headless_msg::no_final_frame));
      result.frame = frame;
      result.video_crc32 = visible_frame_crc32(frame);
      result.frames = done->frames;
      result.load_end = done->load_end;
      result.audio_crc32 = audio.crc();
      result.audio_samples = audio.count();
      if (finish_session(*session, timeout_ns)) result.output_lost = true;
      return result;
    }
    const int64_t now = steady_now_ns();
    // A new picture or new sound restarts the clock, so the timeout limits a standstill and not
    // the length of the run.
    if (session->frame_buffers.take_newest() || audio.count() != last_samples) last_progress = now;
    last_samples = audio.count();
    if (now - last_progress > timeout_ns)
      return std::unexpected(failure(ErrorKind::internal, headless_msg::no_progress));
  }
}

}  // namespace plena::cli
