/*
 * Exercises the hand-over of video frames from a writing thread to a reading one, and the
 * arithmetic that paces a run. The buffer tests fill back_frame, call publish, and read
 * front_frame after take_newest, first on one thread and then across two. The pacing tests feed
 * fixed numbers to run_unthrottled, pace_target_ns and pace_delay_ns and compare the results.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <thread>

#include "session/frame_buffers.hpp"
#include "session/pacing.hpp"

namespace plena {
namespace {

TEST(FrameTripleBuffer, NothingToTakeBeforeAPublish) {
  FrameTripleBuffer buffers;
  EXPECT_FALSE(buffers.has_new_frame());
  EXPECT_FALSE(buffers.take_newest());
}

TEST(FrameTripleBuffer, TakesTheNewestOfSeveralPublishedFrames) {
  FrameTripleBuffer buffers;
  for (uint64_t n = 1; n <= 3; ++n) {
    buffers.back_frame().frame = n;
    buffers.publish();
  }
  EXPECT_TRUE(buffers.take_newest());
  EXPECT_EQ(buffers.front_frame().frame, 3u);
  EXPECT_FALSE(buffers.take_newest());
  EXPECT_EQ(buffers.front_frame().frame, 3u);  // kept until a new one comes
  buffers.back_frame().frame = 4;
  EXPECT_NE(&buffers.back_frame(), &buffers.front_frame());
  buffers.publish();
  EXPECT_TRUE(buffers.take_newest());
  EXPECT_EQ(buffers.front_frame().frame, 4u);
}

// The interface must never see a frame the emulation thread is still writing: each
// frame's pixels all carry its number, and numbers only grow.
TEST(FrameTripleBuffer, FramesCrossThreadsWhole) {
  FrameTripleBuffer buffers;
  constexpr uint64_t total = 20000;
  std::atomic<bool> done{false};
  std::thread producer([&] {
    for (uint64_t n = 1; n <= total; ++n) {
      VideoFrame& frame = buffers.back_frame();
      frame.frame = n;
      frame.pixels.assign(64, static_cast<uint8_t>(n));
      buffers.publish();
    }
    done = true;
  });
  uint64_t last = 0;
  bool whole = true;
  for (;;) {
    // Read before the take: once this is true the last publish has already happened, so a false
    // has_new_frame below means frame 20000 was taken.
    const bool finished = done.load();
    if (buffers.take_newest()) {
      const VideoFrame& frame = buffers.front_frame();
      // Numbers may jump, since the reader gets only the newest frame, but they must not repeat or
      // go back.
      whole = whole && frame.frame > last;
      // The fill byte is the number modulo 256: frame 300 carries 44 in each of its 64 bytes.
      for (uint8_t b : frame.pixels) whole = whole && b == static_cast<uint8_t>(frame.frame);
      last = frame.frame;
    }
    if (finished && !buffers.has_new_frame()) break;
  }
  producer.join();
  EXPECT_TRUE(whole);
  EXPECT_EQ(last, total);
}

TEST(Pacing, ThrottleDecision) {
  struct Case {
    bool run_frames;
    uint32_t speed;
    bool fast;
    bool unthrottled;
  };
  // run_frames outranks the other two: speed 4 with fast set still gives false.
  const Case cases[] = {
      {false, 1, false, false}, {false, 2, false, true}, {false, 0, false, true},
      {false, 1, true, true},   {true, 4, true, false},
  };
  for (const auto& c : cases) EXPECT_EQ(run_unthrottled(c.run_frames, c.speed, c.fast), c.unthrottled);
}

TEST(Pacing, WallClockTargets) {
  EXPECT_EQ(pace_target_ns(50.0, 1, 2), 10'000'000u);
  // The period is cut to whole nanoseconds before it is multiplied: 16,666,666 * 3 / 2 =
  // 24,999,999.
  EXPECT_EQ(pace_target_ns(60.0, 3, 2), 16'666'666u * 3 / 2);
  EXPECT_EQ(pace_target_ns(0.0, 1, 2), 10'000'000u);  // no rate: 20 ms a frame
  EXPECT_EQ(pace_target_ns(-5.0, 2, 4), 10'000'000u);
  EXPECT_EQ(pace_target_ns(50.0, UINT64_MAX / 1000, 2), 0u);  // overflow
  EXPECT_EQ(pace_target_ns(1e-30, 1, 2), 0u);
  EXPECT_EQ(pace_target_ns(2e9, 1, 2), 0u);  // period below 1 ns
}

TEST(Pacing, DelaysAreCutAt50Ms) {
  // The delay is the target less the time already spent, and 0 when the step ran late.
  EXPECT_EQ(pace_delay_ns(10'000'000, 4'000'000), 6'000'000);
  EXPECT_EQ(pace_delay_ns(10'000'000, 12'000'000), 0);
  EXPECT_EQ(pace_delay_ns(200'000'000, 0), 50'000'000);
  EXPECT_EQ(pace_delay_ns(0, 0), 0);
}

}  // namespace
}  // namespace plena
