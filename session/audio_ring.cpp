#include "session/audio_ring.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

#include "session/queue_clock.hpp"

namespace plena {

namespace {
// The longest a writer waits for room before it counts one more try.
constexpr int64_t room_wait_ns = 1'000'000;
}  // namespace

AudioRing::AudioRing(WakeSignal* data_ready) : data_ready_(data_ready) {}

void AudioRing::set_format(uint32_t sample_rate, uint32_t channels, uint32_t latency_ms) {
  sample_rate_ = sample_rate;
  channels_ = channels;
  target_fill_ = uint64_t{channels} * (uint64_t{sample_rate} * latency_ms / 1000);
}

uint64_t AudioRing::fill() const {
  const uint64_t read = read_count_.load(std::memory_order_acquire);
  const uint64_t written = write_count_.load(std::memory_order_acquire);
  return std::min(written - read, audio_ring_samples);
}

AudioPushResult AudioRing::push(std::span<const int16_t> samples, uint32_t max_wait_ms, std::stop_token stop,
                                const std::function<void()>& wait, const std::function<int64_t()>& clock) {
  if (channels_ == 0 || samples.empty()) return {};
  const uint64_t n = samples.size();
  const uint64_t limit = std::max(target_fill_, n);
  if (dropping_) {
    if (stop.stop_requested()) return {n, false};
    // Writing even the room under the limit would keep a reader that came back at the
    // limit for good: the ring would never drain, and the writer would never wait again.
    if (fill() >= limit / 2) return {n, true};
    dropping_ = false;
  }

  uint64_t left = n;
  uint64_t done = 0;
  // The time waited is read on the clock, not counted in waits: a busy host stretches each
  // wait, and 500 of them could stop the machine for seconds before it goes on by the clock.
  const auto now = [&clock] { return clock ? clock() : steady_now_ns(); };
  std::optional<int64_t> full_since;
  for (;;) {
    if (stop.stop_requested()) return {left, false};
    const uint64_t room_ticket = room_.ticket();
    const uint64_t written = write_count_.load(std::memory_order_relaxed);
    const uint64_t used = written - read_count_.load(std::memory_order_acquire);
    const uint64_t level = std::min(used, audio_ring_samples);
    if (level < limit) {
      uint64_t k = std::min(limit - level, left);
      k = std::min(k, audio_ring_samples - level);
      // The reader may leave the free room at an odd count; a partial sample frame
      // would swap the channels of everything after it.
      k -= k % channels_;
      if (k > 0) {
        const uint64_t start = written & mask_;
        const uint64_t first = std::min(k, audio_ring_samples - start);
        std::memcpy(samples_.data() + start, samples.data() + done, first * sizeof(int16_t));
        std::memcpy(samples_.data(), samples.data() + done + first, (k - first) * sizeof(int16_t));
        write_count_.store(written + k, std::memory_order_release);
        // Waking the reader for every frame would cost a system call per frame on each
        // side; from a quarter of the limit on, the reader still has three quarters of
        // room to drain before this side would have to wait for it.
        if (data_ready_ != nullptr && level + k >= limit / 4) data_ready_->notify();
        left -= k;
        done += k;
        if (left == 0) return {};
      }
    }
    const int64_t at = now();
    if (!full_since) full_since = at;
    if (at - *full_since >= int64_t{max_wait_ms} * 1'000'000) {
      dropping_ = true;
      return {left, true};
    }
    if (wait) {
      wait();
    } else {
      room_.wait_for(room_ticket, room_wait_ns);
    }
  }
}

std::size_t AudioRing::read(std::span<int16_t> out) {
  const uint64_t written = write_count_.load(std::memory_order_acquire);
  const uint64_t read = read_count_.load(std::memory_order_relaxed);
  const uint64_t k = std::min<uint64_t>(written - read, out.size());
  if (k == 0) return 0;
  const uint64_t start = read & mask_;
  const uint64_t first = std::min(k, audio_ring_samples - start);
  std::memcpy(out.data(), samples_.data() + start, first * sizeof(int16_t));
  std::memcpy(out.data() + first, samples_.data(), (k - first) * sizeof(int16_t));
  read_count_.store(read + k, std::memory_order_release);
  room_.notify();
  return static_cast<std::size_t>(k);
}

}  // namespace plena
