/*
 * Plays the ring of samples through an SDL stream, or empties it at real speed when no stream can
 * be opened. `open` chooses between the two, and `pace` must then be called regularly, since it
 * either trims the stream's speed or does the silent draining itself. SDL's callback works on
 * `callback_state` alone; while a stream exists, other code talks to it only through the atomics.
 * `reset` writes the plain fields as well, so it has to run while no stream is open.
 */
#include "frontend/audio_output.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "frontend/frontend_messages.hpp"
#include "frontend/loop_rules.hpp"

namespace plena::frontend {

namespace {

// Filter values decay towards zero in silence. Cutting them off here keeps them out of the
// subnormal range, where arithmetic is slow on many processors.
constexpr double flush_below = 1e-20;
constexpr std::int64_t ns_per_second = 1'000'000'000;
// SDL plays at most eight channels.
constexpr std::uint32_t max_stream_channels = 8;

void SDLCALL audio_callback(void* userdata, SDL_AudioStream* stream, int additional_bytes, int) {
  auto* state = static_cast<AudioCallbackState*>(userdata);
  serve_audio_request(
      *state, additional_bytes,
      [](void* context, const std::int16_t* samples, std::size_t count) {
        // The count is in 16-bit samples, while SDL wants bytes.
        SDL_PutAudioStreamData(static_cast<SDL_AudioStream*>(context), samples, static_cast<int>(count * 2));
      },
      stream);
}

}  // namespace

void AudioCallbackState::reset(AudioRing* new_ring, std::uint32_t sample_rate, std::uint32_t channel_count) {
  ring = new_ring;
  channels = std::max<std::uint64_t>(channel_count, 1);
  block.fill(0);
  underruns = 0;
  filter_wanted = false;
  filter_active = false;
  filter_channels = channel_count;
  high_pass_coeff = 0;
  low_pass_coeff = 0;
  channel_state.fill(TvFilterChannel{});
  // Half the sample rate must lie above the low-pass corner of 10000 Hz, so 22050 Hz qualifies and
  // 20000 Hz does not. The channel limit is the size of `channel_state`.
  filter_available = 0.5 * sample_rate > 10000 && channel_count >= 1 && channel_count <= tv_filter_channels;
  if (filter_available) {
    // The constants are 2π × 100 and 2π × 10000, for corners at 100 Hz and 10 kHz. At 48000 Hz the
    // coefficients come to about 0.987 and 0.730.
    high_pass_coeff = std::exp(-628.3185307179587 / sample_rate);
    low_pass_coeff = -std::expm1(-62831.853071795864 / sample_rate);
  }
}

// Samples are interleaved, and the channel follows from the position in the block. A block must
// therefore begin with channel 0 and hold whole frames, which `serve_audio_request` sees to.
void tv_filter_block(AudioCallbackState& state, std::int16_t* samples, std::size_t count) {
  for (std::size_t j = 0; j < count; ++j) {
    TvFilterChannel& s = state.channel_state[j % state.filter_channels];
    const double x = samples[j];
    // The first sample of a channel only sets the reference and comes out as 0; measured against a
    // previous input of 0, a constant offset would be heard as a click.
    if (!s.primed) {
      s.previous_input = x;
      s.primed = true;
      samples[j] = 0;
      continue;
    }
    double h = (s.high_pass + x - s.previous_input) * state.high_pass_coeff;
    if (std::abs(h) < flush_below) h = 0;
    s.high_pass = h;
    s.previous_input = x;
    double l = (h - s.low_pass) * state.low_pass_coeff + s.low_pass;
    if (std::abs(l) < flush_below) l = 0;
    s.low_pass = l;
    // A jump between extremes can take the filtered value outside 16 bits, so it is clamped before
    // the conversion.
    samples[j] = static_cast<std::int16_t>(std::lround(std::clamp(l, -32768.0, 32767.0)));
  }
}

void serve_audio_request(AudioCallbackState& state, int additional_bytes, AudioBlockSink sink, void* context) {
  const std::uint64_t channels = state.channels;
  const std::uint64_t block_samples = audio_block_samples / channels * channels;
  // A frame larger than the block cannot be served; nothing is consumed then.
  if (block_samples == 0 || !state.ring) return;
  const std::uint64_t half = static_cast<std::uint64_t>(std::max(additional_bytes, 0)) / 2;
  // With 6 channels, a request for 1000 bytes is 500 samples and becomes 504, or 84 frames. Blocks
  // are then at most 2046 samples, the largest multiple of 6 in 2048.
  std::uint64_t wanted = (half + channels - 1) / channels * channels;
  const bool wish = state.filter_wanted.load(std::memory_order_relaxed);
  // The switch is looked at once per request. Clearing the channels primes them anew, so nothing
  // from before the filter was last turned off leaks in.
  if (wish != state.filter_active) {
    state.filter_active = wish;
    state.channel_state.fill(TvFilterChannel{});
  }
  while (wanted > 0) {
    const std::uint64_t count = std::min(block_samples, wanted);
    const std::size_t got = state.ring->read(std::span<std::int16_t>(state.block.data(), count));
    if (got < count) {
      std::fill(state.block.begin() + static_cast<std::ptrdiff_t>(got),
                state.block.begin() + static_cast<std::ptrdiff_t>(count), std::int16_t{0});
      state.underruns.fetch_add(1, std::memory_order_relaxed);
    }
    // The silence that pads a short block is filtered too, so the sound dies away through the
    // filter.
    if (state.filter_active && state.filter_available) tv_filter_block(state, state.block.data(), count);
    sink(context, state.block.data(), count);
    wanted -= count;
  }
}

double pacing_ratio(std::uint64_t fill, std::uint64_t target) {
  if (target == 0) return 1.0;
  // Both values become doubles before the subtraction, because an unsigned difference would wrap
  // below the target. A fill of 3000 against a target of 2000 gives 1.0025, which empties the ring
  // slightly faster.
  const double error = (static_cast<double>(fill) - static_cast<double>(target)) / static_cast<double>(target);
  return 1.0 + 0.005 * std::clamp(error, -1.0, 1.0);
}

void SilentDrain::start(AudioRing* new_ring, std::uint32_t sample_rate, std::uint32_t channel_count,
                        std::int64_t now_ns) {
  ring = new_ring;
  samples_per_second = std::uint64_t{sample_rate} * channel_count;
  channels = std::max<std::uint64_t>(channel_count, 1);
  last_ns = now_ns;
  remainder = 0;
  scratch.fill(0);
  active = true;
}

namespace {
// GCC's 128-bit integer is an extension; naming it once keeps -Wpedantic quiet.
__extension__ typedef __int128 Wide;
}  // namespace

// Time that is not yet worth a whole frame stays in `remainder`, in samples times nanoseconds. At
// 48000 Hz stereo, 15000 ns is worth 1.44 samples: nothing is taken and 1.44e9 is kept. The next
// 15000 ns makes 2.88, so 2 are taken and 0.88e9 stays.
std::uint64_t SilentDrain::drain(std::int64_t now_ns) {
  if (!active || !ring) return 0;
  // A clock that steps back counts as no time passed.
  const std::int64_t elapsed = std::max<std::int64_t>(now_ns - last_ns, 0);
  last_ns = now_ns;
  // In 128-bit arithmetic: a long pause times a large rate must not wrap.
  const Wide acc = static_cast<Wide>(elapsed) * static_cast<Wide>(samples_per_second) + remainder;
  Wide due = acc / ns_per_second;
  due -= due % static_cast<Wide>(channels);
  remainder = static_cast<std::int64_t>(acc - due * ns_per_second);
  std::uint64_t taken = 0;
  // Whole frames of any size go through the scratch block piece by piece; samples that
  // are not in the ring are not owed later.
  while (due > 0) {
    const std::size_t count = static_cast<std::size_t>(std::min<Wide>(due, static_cast<Wide>(scratch.size())));
    const std::size_t got = ring->read(std::span<std::int16_t>(scratch.data(), count));
    taken += got;
    due -= static_cast<Wide>(count);
    if (got < count) break;
  }
  return taken;
}

void AudioOutput::open(AudioRing& new_ring, std::uint32_t sample_rate, std::uint32_t channels, std::uint64_t target,
                       const Logger& logger) {
  if (sample_rate == 0 || channels == 0) return;
  ring = &new_ring;
  target_samples = target;
  // The old stream must be gone before `reset` rewrites the state that its callback uses.
  close();
  callback_state.reset(ring, sample_rate, channels);
  if (driver_failed) {
    drain.start(ring, sample_rate, channels, steady_ns());
    return;
  }
  bool opened = false;
  if (channels > max_stream_channels) {
    logger.log(LogLevel::warn, fmt::runtime(msg::too_many_channels), channels);
  } else if (sample_rate <= static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
    const SDL_AudioSpec spec{SDL_AUDIO_S16LE, static_cast<int>(channels), static_cast<int>(sample_rate)};
    stream = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec, audio_callback, &callback_state);
    stream_open = stream != nullptr;
    opened = stream_open;
    if (!opened) logger.log(LogLevel::warn, fmt::runtime(msg::no_sound), SDL_GetError());
  } else {
    logger.log(LogLevel::warn, fmt::runtime(msg::no_sound), "?");
  }
  if (opened) {
    // `reset` has cleared the wish, so it is set again here. SDL opens the device stream paused,
    // so this happens before the first request.
    callback_state.filter_wanted = sound_output_tv;
    SDL_ResumeAudioStreamDevice(stream);
    const char* driver = SDL_GetCurrentAudioDriver();
    logger.info(fmt::runtime(msg::audio_opened), sample_rate, channels, driver ? driver : "?");
    return;
  }
  close();
  drain.start(ring, sample_rate, channels, steady_ns());
}

// Can be called repeatedly, as `open` does when a device fails: the flag guards the destroy call.
void AudioOutput::close() {
  if (stream_open) SDL_DestroyAudioStream(stream);
  stream = nullptr;
  stream_open = false;
  drain.active = false;
}

void AudioOutput::pace() {
  if (stream_open) {
    SDL_SetAudioStreamFrequencyRatio(stream, static_cast<float>(pacing_ratio(fill_level(), target_samples)));
  } else if (drain.active) {
    drain.drain(steady_ns());
  }
}

std::uint64_t AudioOutput::fill_level() const {
  if (!ring) return 0;
  return std::min<std::uint64_t>(ring->fill(), audio_ring_samples);
}

// The gain is not remembered. Without an open stream the call has no effect, so it has to be made
// after `open`.
void AudioOutput::apply_gain(float volume, bool muted) {
  if (stream_open) SDL_SetAudioStreamGain(stream, muted ? 0.0f : volume);
}

// Unlike the gain, this choice is kept, and `open` applies it to the next stream.
void AudioOutput::set_sound_output(bool tv) {
  sound_output_tv = tv;
  if (stream_open) callback_state.filter_wanted = tv;
}

}  // namespace plena::frontend
