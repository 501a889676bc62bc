/*
 * Carries one frame's picture, sound and input across the boundary between the core's function
 * table and the host's own types. Each step calls the core through the table in `host`, turns a
 * failed result into a SessionError, and checks what the core filled in before copying from it.
 * Video and audio flow out of the core into a VideoFrame and an AudioRing. Input flows the other
 * way: `take_input` makes a private copy under the mutex, so the lock is not held while the core
 * runs.
 */
#include "session/frame_steps.hpp"

#include <algorithm>
#include <cstring>
#include <span>

#include <fmt/format.h>

#include "session/host_messages.hpp"

namespace plena {

namespace {

// The sums are 64-bit and the core's axes 16-bit; a bare cast would wrap, turning a move of 40000
// into -25536 instead of 32767.
int16_t clamp_axis(int64_t value) { return static_cast<int16_t>(std::clamp<int64_t>(value, -32768, 32767)); }

}  // namespace

std::expected<void, SessionError> fetch_video(const CoreHost& host, uint64_t frame_number, VideoFrame& out) {
  plena_video_frame frame{};
  if (auto checked = host.check_core_result(host.core->table->video(host.instance, &frame)); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  // `out` is written only after this check, so a failed fetch leaves the previous picture whole.
  if (frame.pixels == nullptr || frame.pitch == 0 || frame.height == 0) {
    return std::unexpected(SessionError{ErrorKind::internal, std::string(host_msg::empty_frame), {}});
  }
  out.width = frame.width;
  out.height = frame.height;
  out.pitch = frame.pitch;
  out.pixel_format = frame.pixel_format;
  out.aspect = frame.aspect;
  out.frame = frame_number;
  // Pitch counts bytes per row, padding included, so 2560 by 480 copies 1228800 bytes. Widening
  // first keeps the product from wrapping at 32 bits.
  const uint64_t size = uint64_t{frame.pitch} * frame.height;
  out.pixels.resize(size);
  std::memcpy(out.pixels.data(), frame.pixels, size);
  return {};
}

std::expected<AudioPushResult, SessionError> push_audio(const CoreHost& host, AudioRing& ring, uint32_t max_wait_ms,
                                                        std::stop_token stop, const std::function<void()>& wait) {
  // A core that announced no audio format is never asked for samples.
  if (ring.channels() == 0) return AudioPushResult{};
  plena_audio_buffer buffer{};
  if (auto checked = host.check_core_result(host.core->table->audio(host.instance, &buffer)); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  // No samples this frame is a normal outcome, not an error; the caller gets a default result.
  if (buffer.samples == nullptr || buffer.frame_count == 0) return AudioPushResult{};
  // The ring was set up for one channel count; samples interleaved for another would land on the
  // wrong channels.
  if (buffer.channels != ring.channels()) {
    return std::unexpected(
        SessionError{ErrorKind::internal, fmt::format(host_msg::audio_channels, buffer.channels, ring.channels()), {}});
  }
  // The ring takes single samples, not frames: 800 stereo frames are 1600 values.
  const std::size_t count = std::size_t{buffer.frame_count} * buffer.channels;
  return ring.push(std::span<const int16_t>(buffer.samples, count), max_wait_ms, std::move(stop), wait);
}

std::vector<SessionError> apply_input(const CoreHost& host, InputBlock& block, std::mutex& mutex, bool* keys_held) {
  InputBlock taken = take_input(block, mutex);
  // Looks at the full state of the four ports, changed or not, so a key held since an earlier
  // frame still counts.
  if (keys_held != nullptr) {
    *keys_held = std::ranges::any_of(taken.ports, [](const plena_input_state& port) {
      return std::ranges::any_of(port.keys, [](uint8_t bits) { return bits != 0; });
    });
  }
  std::vector<SessionError> errors;
  for (uint32_t port = 0; port < 4; ++port) {
    plena_input_state& state = taken.ports[port];
    const PointerMotion& motion = taken.motion[port];
    // Motion alone is enough to send a port. It overwrites x and y in the taken copy only, so the
    // block keeps the port's own values.
    if (motion.dx != 0 || motion.dy != 0) {
      state.x = clamp_axis(motion.dx);
      state.y = clamp_axis(motion.dy);
    } else if (taken.changed[port] == 0) {
      continue;
    }
    // A refused port is recorded and the loop goes on, so one failure does not cost the other
    // ports their input.
    if (auto checked = host.check_core_result(host.core->table->set_input(host.instance, port, &state)); !checked) {
      errors.push_back(std::move(checked.error()));
    }
  }
  return errors;
}

}  // namespace plena
