// The audio output on a real AudioRing: the callback's blocks, the TV speaker filter, the
// frequency ratio and the silent drain without SDL; gain and the channel limit on SDL's
// dummy driver.
#include "frontend/audio_output.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/window_app_fixture.hpp"

namespace plena::frontend {
namespace {

struct Collected {
  std::vector<std::vector<std::int16_t>> blocks;
};

void collect(void* context, const std::int16_t* samples, std::size_t count) {
  static_cast<Collected*>(context)->blocks.emplace_back(samples, samples + count);
}

void fill_ring(AudioRing& ring, std::size_t count, std::int16_t value) {
  const std::vector<std::int16_t> samples(count, value);
  ring.push(samples, 0, {});
}

TEST(AudioCallback, EmptyRingGivesSilentBlocksAndOneUnderrunEach) {
  AudioRing ring;
  ring.set_format(44100, 2, 100);
  AudioCallbackState state;
  state.reset(&ring, 44100, 2);
  Collected out;
  serve_audio_request(state, 8192, collect, &out);
  ASSERT_EQ(out.blocks.size(), 2u);
  for (const auto& block : out.blocks) {
    EXPECT_EQ(block.size(), 2048u);
    EXPECT_EQ(block, std::vector<std::int16_t>(2048, 0));
  }
  EXPECT_EQ(state.underruns.load(), 2u);
}

TEST(AudioCallback, RequestsRoundUpToWholeFrames) {
  const struct {
    int bytes;
    std::uint32_t channels;
    std::size_t samples;
  } cases[] = {{3, 2, 2}, {6, 2, 4}, {4, 2, 2}, {2, 1, 1}, {1, 2, 0}, {-8, 2, 0}, {10, 3, 6}};
  for (const auto& c : cases) {
    AudioRing ring;
    ring.set_format(44100, c.channels, 100);
    fill_ring(ring, 300, 5);
    AudioCallbackState state;
    state.reset(&ring, 44100, c.channels);
    Collected out;
    serve_audio_request(state, c.bytes, collect, &out);
    std::size_t total = 0;
    for (const auto& block : out.blocks) total += block.size();
    EXPECT_EQ(total, c.samples) << c.bytes << " bytes, " << c.channels << " channels";
    EXPECT_EQ(ring.fill(), 300 - c.samples);
  }
}

TEST(AudioCallback, TvFilterStartsEachChannelAtZeroAndBlocksDc) {
  AudioRing ring;
  ring.set_format(44100, 2, 100);
  AudioCallbackState state;
  state.reset(&ring, 44100, 2);
  EXPECT_TRUE(state.filter_available);
  EXPECT_DOUBLE_EQ(state.high_pass_coeff, std::exp(-2 * std::numbers::pi * 100 / 44100));
  EXPECT_DOUBLE_EQ(state.low_pass_coeff, -std::expm1(-2 * std::numbers::pi * 10000 / 44100));
  state.filter_wanted = true;
  // A step: each channel primed at 0, then a constant.
  fill_ring(ring, 2, 0);
  fill_ring(ring, 4094, 10000);
  Collected out;
  serve_audio_request(state, 8192, collect, &out);
  ASSERT_EQ(out.blocks.size(), 2u);
  EXPECT_EQ(out.blocks[0][0], 0);
  EXPECT_EQ(out.blocks[0][1], 0);
  // The constant after the step decays towards 0 through the high-pass stage.
  EXPECT_GT(std::abs(out.blocks[0][20]), 5000);
  EXPECT_LT(std::abs(out.blocks[1].back()), std::abs(out.blocks[0][20]));
  EXPECT_LT(std::abs(out.blocks[1].back()), 100);

  AudioCallbackState slow;
  slow.reset(&ring, 20000, 2);
  EXPECT_FALSE(slow.filter_available);
  AudioCallbackState many;
  many.reset(&ring, 44100, 9);
  EXPECT_FALSE(many.filter_available);
}

TEST(AudioPacing, RatioFollowsTheFillWithinHalfAPercent) {
  EXPECT_DOUBLE_EQ(pacing_ratio(0, 4410), 0.995);
  EXPECT_DOUBLE_EQ(pacing_ratio(4410, 4410), 1.0);
  EXPECT_DOUBLE_EQ(pacing_ratio(3 * 4410, 4410), 1.005);
  EXPECT_DOUBLE_EQ(pacing_ratio(1234, 0), 1.0);
}

TEST(SilentDrain, TakesWholeFramesAtTheRateAndOwesNothing) {
  AudioRing ring;
  ring.set_format(1000, 3, 100);
  fill_ring(ring, 3000, 1);
  SilentDrain drain;
  drain.start(&ring, 1000, 3, 0);
  // 1.0005 ms at 3000 samples/s is 3.0015 samples: one frame, the rest kept.
  EXPECT_EQ(drain.drain(1'000'500), 3u);
  EXPECT_EQ(drain.remainder, 1'500'000);
  // 999.5 ms more: 2998.5 + 1.5 = 3000 samples are due, 2997 are left in the ring.
  EXPECT_EQ(drain.drain(1'000'000'000), 2997u);
  EXPECT_EQ(ring.fill(), 0u);
  // What the ring lacked is not owed later.
  fill_ring(ring, 30, 1);
  EXPECT_EQ(drain.drain(1'010'000'000), 30u);
  EXPECT_EQ(ring.fill(), 0u);
}

class AudioDevice : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIO_DRIVER", "dummy", 0);
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO)) << SDL_GetError();
  }
  void TearDown() override { SDL_Quit(); }
  Logger logger;
  AudioRing ring;
};

TEST_F(AudioDevice, MuteSetsGainZeroAndUnmuteRestoresTheVolume) {
  ring.set_format(44100, 2, 100);
  AudioOutput audio;
  audio.open(ring, 44100, 2, 4410, logger);
  ASSERT_TRUE(audio.stream_open);
  audio.apply_gain(0.7f, true);
  EXPECT_EQ(SDL_GetAudioStreamGain(audio.stream), 0.0f);
  audio.apply_gain(0.7f, false);
  EXPECT_FLOAT_EQ(SDL_GetAudioStreamGain(audio.stream), 0.7f);
  audio.pace();
  EXPECT_FLOAT_EQ(SDL_GetAudioStreamFrequencyRatio(audio.stream), 0.995f);
  audio.close();
  EXPECT_FALSE(audio.sounding());
}

TEST_F(AudioDevice, MoreChannelsThanSdlPlaysFallBackToTheDrain) {
  ring.set_format(44100, 3000, 100);
  AudioOutput audio;
  audio.open(ring, 44100, 3000, 0, logger);
  EXPECT_FALSE(audio.stream_open);
  EXPECT_TRUE(audio.drain.active);
  fill_ring(ring, 6000, 1);
  const std::int64_t start = audio.drain.last_ns;
  // 1 s at 44100 x 3000 samples/s: far more than the ring holds; whole frames only.
  EXPECT_EQ(audio.drain.drain(start + 1'000'000'000), 6000u);
  // A request served by the callback with frames larger than its block takes nothing.
  AudioCallbackState state;
  state.reset(&ring, 44100, 3000);
  fill_ring(ring, 3000, 1);
  Collected out;
  serve_audio_request(state, 12000, collect, &out);
  EXPECT_TRUE(out.blocks.empty());
}

// What the audio device mixes last, as SDL hands it to the driver.
struct DeviceRecording {
  std::mutex mutex;
  SDL_AudioSpec spec{};
  std::vector<float> left;

  static void SDLCALL take(void* context, const SDL_AudioSpec* spec, float* buffer, int bytes) {
    auto* self = static_cast<DeviceRecording*>(context);
    const std::lock_guard lock(self->mutex);
    self->spec = *spec;
    const std::size_t frames =
        static_cast<std::size_t>(bytes) / sizeof(float) / static_cast<std::size_t>(spec->channels);
    for (std::size_t i = 0; i < frames; ++i) self->left.push_back(buffer[i * static_cast<std::size_t>(spec->channels)]);
  }
};

// The test pattern's tone through the window's stream to the device: the median time
// between rising edges gives its pitch, whatever gaps a busy machine leaves.
TEST_F(StartedApp, PatternToneReachesTheDeviceAt440Hz) {
  ASSERT_TRUE(app.audio_output().stream_open);
  DeviceRecording recording;
  const SDL_AudioDeviceID device = SDL_GetAudioStreamDevice(app.audio_output().stream);
  ASSERT_TRUE(SDL_SetAudioPostmixCallback(device, DeviceRecording::take, &recording)) << SDL_GetError();
  // A second and a half of sound; the machine makes it in about 75 frames.
  frames_until(
      app,
      [&] {
        const std::lock_guard lock(recording.mutex);
        return recording.spec.freq > 0 &&
               recording.left.size() >= static_cast<std::size_t>(recording.spec.freq) * 3 / 2;
      },
      1000);
  SDL_SetAudioPostmixCallback(device, nullptr, nullptr);
  const std::lock_guard lock(recording.mutex);
  ASSERT_GT(recording.spec.freq, 0);
  std::vector<std::size_t> periods;
  std::optional<std::size_t> last_rise;
  for (std::size_t i = 1; i < recording.left.size(); ++i) {
    if (recording.left[i - 1] <= 0.0f && recording.left[i] > 0.0f) {
      if (last_rise) periods.push_back(i - *last_rise);
      last_rise = i;
    }
  }
  ASSERT_GE(periods.size(), 200u) << "the device heard no tone";
  std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
  const double hz = static_cast<double>(recording.spec.freq) / static_cast<double>(periods[periods.size() / 2]);
  EXPECT_NEAR(hz, 440.0, 440.0 * 0.02) << recording.spec.freq << " Hz device";
  RecordProperty("hz", std::to_string(hz));
  RecordProperty("underruns", std::to_string(app.audio_output().underruns()));
}

}  // namespace
}  // namespace plena::frontend
