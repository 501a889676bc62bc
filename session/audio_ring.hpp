#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stop_token>

#include "session/wake_signal.hpp"

namespace plena {

inline constexpr uint64_t audio_ring_samples = 65536;
// How long, in milliseconds of steady time, a frame waits for room in a full ring.
inline constexpr uint32_t default_audio_full_waits = 500;

struct AudioPushResult {
  uint64_t dropped = 0;  // samples of the frame that did not go in
  bool overrun = false;  // the drop is to be reported
};

// Interleaved signed 16-bit samples from the emulation thread (the only writer) to the
// audio callback (the only reader). Counters run free; sample n lives at n & mask.
// Neither side takes a lock to move samples; each rings the other's doorbell, so a
// reader that sleeps between drains (the headless run) and a writer waiting for room
// wake as soon as there is something to do.
class AudioRing {
 public:
  // `data_ready` rings after a write that leaves the ring a quarter of its limit full;
  // none when nobody sleeps on the ring's data.
  explicit AudioRing(WakeSignal* data_ready = nullptr);
  AudioRing(const AudioRing&) = delete;
  AudioRing& operator=(const AudioRing&) = delete;

  // Set once from the format the core announced; channels 0 turns audio off.
  void set_format(uint32_t sample_rate, uint32_t channels, uint32_t latency_ms);
  uint32_t sample_rate() const { return sample_rate_; }
  uint32_t channels() const { return channels_; }
  uint64_t target_fill() const { return target_fill_; }
  bool dropping() const { return dropping_; }
  uint64_t fill() const;

  // Producer: appends one frame's samples (a whole number of sample frames). While the
  // ring holds its limit it waits for room (each wait about 1 ms) until `max_wait_ms` have
  // passed on the clock since it found the ring full, then drops the rest and reports an
  // overrun; after an overrun it drops whole frames at once, as overruns, until the ring
  // has drained below half its limit. A stop request drops the rest silently. Without a
  // wait function each wait lasts until the reader frees room or 1 ms of steady time has
  // passed; without a clock (nanoseconds) the steady clock measures the time.
  AudioPushResult push(std::span<const int16_t> samples, uint32_t max_wait_ms, std::stop_token stop,
                       const std::function<void()>& wait = {}, const std::function<int64_t()>& clock = {});

  // Consumer: copies out up to out.size() samples and returns how many.
  std::size_t read(std::span<int16_t> out);

 private:
  static constexpr uint64_t mask_ = audio_ring_samples - 1;
  alignas(32) std::array<int16_t, audio_ring_samples> samples_{};
  alignas(64) std::atomic<uint64_t> write_count_{0};
  alignas(64) std::atomic<uint64_t> read_count_{0};
  alignas(64) uint64_t target_fill_ = 0;
  uint32_t sample_rate_ = 0;
  uint32_t channels_ = 0;
  bool dropping_ = false;
  WakeSignal room_;
  WakeSignal* data_ready_ = nullptr;
};

}  // namespace plena
