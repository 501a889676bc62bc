#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <numeric>
#include <stop_token>
#include <thread>
#include <vector>

#include "session/audio_ring.hpp"

namespace plena {
namespace {

std::vector<int16_t> ramp(std::size_t n, int16_t first = 0) {
  std::vector<int16_t> v(n);
  std::iota(v.begin(), v.end(), first);
  return v;
}

// Waits that take no time of their own, each moving a clock of the test's by `step_ns`.
struct CountingWait {
  int calls = 0;
  std::int64_t now_ns = 0;
  std::int64_t step_ns = 1'000'000;
  std::function<void()> fn() {
    return [this] {
      ++calls;
      now_ns += step_ns;
    };
  }
  std::function<std::int64_t()> clock() {
    return [this] { return now_ns; };
  }
};

TEST(AudioRing, TargetFillFollowsRateChannelsAndLatency) {
  auto ring = std::make_unique<AudioRing>();
  ring->set_format(44100, 1, 150);
  EXPECT_EQ(ring->target_fill(), 6615u);
  ring->set_format(44100, 2, 150);
  EXPECT_EQ(ring->target_fill(), 13230u);
  ring->set_format(0, 0, 150);
  EXPECT_EQ(ring->target_fill(), 0u);
}

// Without a reader the first frame that finds the ring at its target waits the full
// number of times and drops its rest; the next frames drop at once.
TEST(AudioRing, OverrunAfterTheWaitsThenDropsAtOnce) {
  auto ring = std::make_unique<AudioRing>();
  ring->set_format(44100, 1, 150);
  const auto frame = ramp(882);
  CountingWait wait;
  std::stop_source stop;
  for (int i = 0; i < 7; ++i) {
    const auto r = ring->push(frame, default_audio_full_waits, stop.get_token(), wait.fn(), wait.clock());
    EXPECT_EQ(r.dropped, 0u);
    EXPECT_FALSE(r.overrun);
  }
  EXPECT_EQ(ring->fill(), 6174u);
  EXPECT_EQ(wait.calls, 0);

  auto r = ring->push(frame, default_audio_full_waits, stop.get_token(), wait.fn(), wait.clock());
  EXPECT_TRUE(r.overrun);
  EXPECT_EQ(r.dropped, 441u);
  EXPECT_EQ(wait.calls, 500);
  EXPECT_EQ(ring->fill(), 6615u);
  EXPECT_TRUE(ring->dropping());

  wait.calls = 0;
  r = ring->push(frame, default_audio_full_waits, stop.get_token(), wait.fn(), wait.clock());
  EXPECT_TRUE(r.overrun);
  EXPECT_EQ(r.dropped, 882u);
  EXPECT_EQ(wait.calls, 0);
}

// A busy host stretches each wait for room: the frame still gives up after the same time on
// the clock, not after as many waits, so that the machine goes on by the clock as soon.
TEST(AudioRing, AFullRingIsWaitedOnForATimeOfTheClockHoweverLongEachWaitTakes) {
  auto ring = std::make_unique<AudioRing>();
  ring->set_format(44100, 1, 150);
  const auto frame = ramp(882);
  std::stop_source stop;
  for (const std::int64_t step_ms : {1, 6, 40}) {
    CountingWait wait;
    wait.step_ns = step_ms * 1'000'000;
    ring = std::make_unique<AudioRing>();
    ring->set_format(44100, 1, 150);
    while (ring->fill() + frame.size() <= ring->target_fill()) ring->push(frame, 500, stop.get_token());
    const auto r = ring->push(frame, 500, stop.get_token(), wait.fn(), wait.clock());
    EXPECT_TRUE(r.overrun) << step_ms;
    EXPECT_EQ(wait.calls, (500 + step_ms - 1) / step_ms) << step_ms;
    EXPECT_GE(wait.now_ns, 500'000'000) << step_ms;
    EXPECT_LT(wait.now_ns, 500'000'000 + wait.step_ns) << step_ms;
  }
}

// While dropping, even the room under the limit stays free: the reader drains the ring
// to below half before the writer waits for room again.
TEST(AudioRing, DroppingDropsWholeFramesUntilTheRingDrainsBelowHalfTheLimit) {
  auto ring = std::make_unique<AudioRing>();
  ring->set_format(1000, 1, 100);  // target 100
  CountingWait wait;
  std::stop_source stop;
  ring->push(ramp(100), 3, stop.get_token(), wait.fn(), wait.clock());
  auto r = ring->push(ramp(10), 3, stop.get_token(), wait.fn(), wait.clock());
  EXPECT_TRUE(r.overrun);
  EXPECT_EQ(wait.calls, 3);

  std::vector<int16_t> out(50);
  ASSERT_EQ(ring->read(out), 50u);  // fill 50: not below half of 100
  r = ring->push(ramp(10), 3, stop.get_token(), wait.fn(), wait.clock());
  EXPECT_TRUE(r.overrun);
  EXPECT_EQ(r.dropped, 10u);
  EXPECT_EQ(ring->fill(), 50u);
  EXPECT_EQ(wait.calls, 3);
  EXPECT_TRUE(ring->dropping());

  ASSERT_EQ(ring->read(std::span(out).first(1)), 1u);  // fill 49
  r = ring->push(ramp(10), 3, stop.get_token(), wait.fn(), wait.clock());
  EXPECT_FALSE(r.overrun);
  EXPECT_EQ(r.dropped, 0u);
  EXPECT_EQ(ring->fill(), 59u);
  EXPECT_FALSE(ring->dropping());
}

// A reader back at its pace after a stall, and a writer that has stopped waiting and
// offers two frames for every frame read: the ring drains, and within the frames that
// half the limit holds the writer is paced by the ring again.
TEST(AudioRing, AReaderBackAfterAStallDrainsTheRingOfAWriterThatDrops) {
  auto ring = std::make_unique<AudioRing>();
  ring->set_format(44100, 1, 150);  // target 6615, half 3307
  const auto frame = ramp(882);
  CountingWait wait;
  std::stop_source stop;
  while (!ring->dropping()) ring->push(frame, 10, stop.get_token(), wait.fn(), wait.clock());
  ASSERT_EQ(ring->fill(), 6615u);

  std::vector<int16_t> out(882);
  int rounds = 0;
  while (ring->dropping() && rounds < 20) {
    ++rounds;
    ASSERT_EQ(ring->read(out), 882u);
    for (int offer = 0; offer < 2 && ring->dropping(); ++offer)
      ring->push(frame, 10, stop.get_token(), wait.fn(), wait.clock());
  }
  EXPECT_FALSE(ring->dropping()) << "the fill stayed at " << ring->fill();
  EXPECT_EQ(rounds, 4);  // 6615 - 4 x 882 = 3087, below half
  wait.calls = 0;
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(ring->push(frame, 10, stop.get_token(), wait.fn(), wait.clock()).overrun) << i;
  EXPECT_EQ(wait.calls, 0);
  EXPECT_EQ(ring->fill(), 6615u);
  EXPECT_TRUE(ring->push(frame, 10, stop.get_token(), wait.fn(), wait.clock()).overrun);
  EXPECT_EQ(wait.calls, 10);
}

TEST(AudioRing, FrameLargerThanTheTargetGoesWholeIntoAnEmptyRing) {
  auto ring = std::make_unique<AudioRing>();
  ring->set_format(1000, 2, 10);  // target 20
  CountingWait wait;
  std::stop_source stop;
  const auto r = ring->push(ramp(200), 5, stop.get_token(), wait.fn(), wait.clock());
  EXPECT_EQ(r.dropped, 0u);
  EXPECT_EQ(ring->fill(), 200u);
  EXPECT_EQ(wait.calls, 0);
}

TEST(AudioRing, OnlyWholeSampleFramesAreWritten) {
  auto ring = std::make_unique<AudioRing>();
  ring->set_format(1000, 2, 5);  // target 10
  CountingWait wait;
  std::stop_source stop;
  ring->push(ramp(10), 2, stop.get_token(), wait.fn(), wait.clock());
  std::vector<int16_t> out(1);
  ASSERT_EQ(ring->read(out), 1u);  // fill 9: one sample of room, half a stereo frame
  const auto r = ring->push(ramp(4), 2, stop.get_token(), wait.fn(), wait.clock());
  EXPECT_TRUE(r.overrun);
  EXPECT_EQ(r.dropped, 4u);
  EXPECT_EQ(ring->fill(), 9u);
}

TEST(AudioRing, StopRequestDropsSilently) {
  auto ring = std::make_unique<AudioRing>();
  ring->set_format(1000, 1, 10);
  std::stop_source stop;
  CountingWait wait;
  ring->push(ramp(10), 500, stop.get_token(), wait.fn(), wait.clock());
  stop.request_stop();
  const auto r = ring->push(ramp(10), 500, stop.get_token(), wait.fn(), wait.clock());
  EXPECT_FALSE(r.overrun);
  EXPECT_EQ(r.dropped, 10u);
  EXPECT_EQ(wait.calls, 0);
}

TEST(AudioRing, WithoutAWaitFunctionEachWaitSleepsAMillisecond) {
  auto ring = std::make_unique<AudioRing>();
  ring->set_format(1000, 1, 10);
  std::stop_source stop;
  ring->push(ramp(10), 3, stop.get_token());
  const auto start = std::chrono::steady_clock::now();
  const auto r = ring->push(ramp(10), 3, stop.get_token());
  EXPECT_TRUE(r.overrun);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3));
}

TEST(AudioRing, NoFormatNoAudio) {
  auto ring = std::make_unique<AudioRing>();
  std::stop_source stop;
  const auto r = ring->push(ramp(10), 500, stop.get_token(), {});
  EXPECT_EQ(r.dropped, 0u);
  EXPECT_EQ(ring->fill(), 0u);
}

TEST(AudioRing, SamplesSurviveTheWrapAround) {
  auto ring = std::make_unique<AudioRing>();
  ring->set_format(48000, 2, 1000);  // target above the ring's size
  std::stop_source stop;
  ASSERT_EQ(ring->push(ramp(40000, 0), 0, stop.get_token(), {}).dropped, 0u);
  std::vector<int16_t> out(30000);
  ASSERT_EQ(ring->read(out), 30000u);
  ASSERT_EQ(ring->push(ramp(40000, static_cast<int16_t>(40000 - 65536)), 0, stop.get_token(), {}).dropped, 0u);
  std::vector<int16_t> rest(60000);
  ASSERT_EQ(ring->read(rest), 50000u);
  for (std::size_t i = 0; i < 50000; ++i) ASSERT_EQ(rest[i], static_cast<int16_t>(30000 + i)) << i;
}

// A producer paced by the ring and a reader on another thread: every sample arrives
// once and in order.
TEST(AudioRing, ProducerAndConsumerOnTwoThreads) {
  auto ring = std::make_unique<AudioRing>();
  ring->set_format(44100, 2, 50);
  constexpr int frames = 400;
  constexpr int per_frame = 1764;
  std::atomic<bool> done{false};
  std::thread producer([&] {
    int16_t next = 0;
    for (int f = 0; f < frames; ++f) {
      const auto frame = ramp(per_frame, next);
      next = static_cast<int16_t>(next + per_frame);
      // A token no one can stop: the producer ends by its count.
      const auto r = ring->push(frame, 1'000'000, std::stop_token{}, [] { std::this_thread::yield(); });
      ASSERT_EQ(r.dropped, 0u);
    }
    done = true;
  });
  std::vector<int16_t> chunk(333);
  int16_t expected = 0;
  std::size_t total = 0;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (total < std::size_t{frames} * per_frame && std::chrono::steady_clock::now() < give_up) {
    const std::size_t n = ring->read(chunk);
    for (std::size_t i = 0; i < n; ++i, ++expected) ASSERT_EQ(chunk[i], expected);
    total += n;
    if (n == 0) std::this_thread::yield();
  }
  producer.join();
  EXPECT_TRUE(done.load());
  EXPECT_EQ(total, std::size_t{frames} * per_frame);
}

}  // namespace
}  // namespace plena
