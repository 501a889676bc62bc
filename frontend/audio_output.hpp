#pragma once
#include <SDL3/SDL.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "session/audio_ring.hpp"
#include "util/log.hpp"

// The machine's sound to the host: an SDL audio stream that pulls the session's ring,
// with its frequency nudged so that the ring stays at its target, or a silent consumer
// at real speed when no device opens.
namespace plena::frontend {

inline constexpr std::size_t audio_block_samples = 2048;
inline constexpr std::size_t tv_filter_channels = 8;

struct TvFilterChannel {
  double previous_input = 0;
  double high_pass = 0;
  double low_pass = 0;
  bool primed = false;
};

// What the audio callback works on; SDL holds its address while the stream exists.
struct AudioCallbackState {
  AudioRing* ring = nullptr;
  std::uint64_t channels = 1;
  std::array<std::int16_t, audio_block_samples> block{};
  std::atomic<std::uint64_t> underruns{0};
  std::atomic<bool> filter_wanted{false};
  bool filter_active = false;
  std::uint64_t filter_channels = 1;
  bool filter_available = false;
  double high_pass_coeff = 0;
  double low_pass_coeff = 0;
  std::array<TvFilterChannel, tv_filter_channels> channel_state{};

  // Back to the start state for a stream of this format.
  void reset(AudioRing* new_ring, std::uint32_t sample_rate, std::uint32_t channel_count);
};

// Where a served block goes: SDL's stream, or a test's collector.
using AudioBlockSink = void (*)(void* context, const std::int16_t* samples, std::size_t count);

// Serves one callback request of `additional_bytes`, rounded up to whole frames, in
// blocks: what the ring holds, then silence (one underrun per short block), through the
// TV speaker filter when it is on. Allocates nothing.
void serve_audio_request(AudioCallbackState& state, int additional_bytes, AudioBlockSink sink, void* context);

// The TV speaker filter over one block, in place.
void tv_filter_block(AudioCallbackState& state, std::int16_t* samples, std::size_t count);

// 1 + 0.005 x clamp((fill - target) / target, -1, 1); 1 without a target.
double pacing_ratio(std::uint64_t fill, std::uint64_t target);

// Consumes the ring at the real-time rate when no device plays it.
struct SilentDrain {
  AudioRing* ring = nullptr;
  std::uint64_t samples_per_second = 0;
  std::uint64_t channels = 1;
  std::int64_t last_ns = 0;
  std::int64_t remainder = 0;
  std::array<std::int16_t, audio_block_samples> scratch{};
  bool active = false;

  void start(AudioRing* new_ring, std::uint32_t sample_rate, std::uint32_t channel_count, std::int64_t now_ns);
  // Takes the whole frames due since the last call; returns the samples taken.
  std::uint64_t drain(std::int64_t now_ns);
};

class AudioOutput {
 public:
  AudioOutput() = default;
  ~AudioOutput() { close(); }
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  void open(AudioRing& ring, std::uint32_t sample_rate, std::uint32_t channels, std::uint64_t target,
            const Logger& logger);
  // Afterwards no callback runs, so the ring may go.
  void close();
  void pace();
  std::uint64_t fill_level() const;
  void apply_gain(float volume, bool muted);
  void set_sound_output(bool tv);
  std::uint64_t underruns() const { return callback_state.underruns.load(); }
  // The stream plays or the drain runs.
  bool sounding() const { return stream_open || drain.active; }

  SDL_AudioStream* stream = nullptr;
  bool stream_open = false;
  AudioCallbackState callback_state;
  SilentDrain drain;
  std::uint64_t target_samples = 0;
  bool sound_output_tv = false;
  AudioRing* ring = nullptr;
  // The host's sound driver did not start (said once, when it failed): every machine runs
  // silent, and no start says it again.
  bool driver_failed = false;
};

}  // namespace plena::frontend
