/*
 * Checks how seconds become a frame count and how a run's result is laid out as JSON.
 */
#include "app/headless_road.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace plena::cli {
namespace {

TEST(HeadlessRoad, SecondsBecomeFramesRoundedToEven) {
  // 2 s at 50.08 Hz is 100.16, so 100; the ties 2.5 and 7.5 go to 2 and 8. A zero, negative or NaN
  // rate gives 0, and an oversized product saturates.
  const struct {
    uint64_t seconds;
    double hz;
    uint64_t frames;
  } cases[] = {{2, 50.08, 100},
               {1, 2.5, 2},
               {3, 2.5, 8},
               {0, 50.0, 0},
               {5, 0.0, 0},
               {5, -1.0, 0},
               {5, std::numeric_limits<double>::quiet_NaN(), 0},
               {3600, 1e300, std::numeric_limits<uint64_t>::max()}};
  for (const auto& c : cases) EXPECT_EQ(seconds_to_frames(c.seconds, c.hz), c.frames) << c.seconds << " " << c.hz;
}

TEST(HeadlessRoad, TheCaptureRecordKeepsItsOrder) {
  HeadlessResult result;
  result.frame.width = 320;
  result.frame.height = 240;
  result.frames = 7;
  result.video_crc32 = 0xAB;
  result.audio_crc32 = 0x1234ABCD;
  result.audio_samples = 99;
  result.sample_rate = 44100;
  result.channels = 2;
  result.load_end = true;
  // Comparing dumped text pins key order and the CRCs' zero-padding to eight digits. With false,
  // load_end stays out though it is set; with true, it picks the last value.
  EXPECT_EQ(capture_record("test-pattern", result, false).dump(),
            R"({"machine":"test-pattern","frames":7,"width":320,"height":240,"video_crc32":"000000ab",)"
            R"("audio_crc32":"1234abcd","audio_samples":99,"sample_rate":44100,"channels":2})");
  EXPECT_EQ(capture_record("m", result, true).back(), "load_end");
  result.load_end = false;
  EXPECT_EQ(capture_record("m", result, true).back(), "frames");
}

}  // namespace
}  // namespace plena::cli
