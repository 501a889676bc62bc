/*
 * Checks run_headless on the session fixture's machine, and visible_frame_crc32 on frames made by
 * hand. The JSON given to make_config steers the machine (its sound, its tape, a failing start),
 * and the request gives the number of frames and an optional second number. Expected checksums are
 * not fixed numbers: the tests rebuild the expected bytes and run them through zlib's CRC-32.
 */
#include "tools/headless_run.hpp"

#include <zlib.h>

#include "session/session_fixture.hpp"

namespace plena::test {
namespace {

using cli::HeadlessRequest;
using cli::run_headless;

class HeadlessRunTest : public SessionTest {};

uint32_t crc_of(const std::vector<uint8_t>& bytes) {
  return static_cast<uint32_t>(::crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

TEST_F(HeadlessRunTest, ZeroFramesFailsAtOnce) {
  const auto result = run_headless(make_config(), HeadlessRequest{0, std::nullopt}, 1000);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, ErrorKind::invalid_argument);
  EXPECT_EQ(result.error().message, "frames debe ser mayor que 0");
}

TEST_F(HeadlessRunTest, GathersTheLastPictureAndEverySample) {
  const auto result = run_headless(make_config({{"audio", {44100, 1}}}, false), HeadlessRequest{5, std::nullopt}, 5000);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(result->frames, 5u);
  EXPECT_FALSE(result->load_end);
  EXPECT_EQ(result->frame.frame, 5u);
  EXPECT_EQ(result->sample_rate, 44100u);
  EXPECT_EQ(result->channels, 1u);
  EXPECT_EQ(result->audio_samples, 500u);
  // Frame n is expected to give 100 mono samples of value n, low byte first, so five frames make
  // 500 samples and 1000 bytes.
  std::vector<uint8_t> sound;
  for (int16_t frame = 1; frame <= 5; ++frame) {
    for (int i = 0; i < 100; ++i) sound.insert(sound.end(), {static_cast<uint8_t>(frame), 0});
  }
  EXPECT_EQ(result->audio_crc32, crc_of(sound));
  // Eight pixels of 4 bytes whose first byte is the frame number: only the fifth picture may
  // count.
  std::vector<uint8_t> picture;
  for (int i = 0; i < 8; ++i) picture.insert(picture.end(), {5, 0, 0, 0});
  EXPECT_EQ(result->video_crc32, crc_of(picture));
}

TEST_F(HeadlessRunTest, AMachineWithoutSoundGivesZeros) {
  const auto result = run_headless(make_config(), HeadlessRequest{3, std::nullopt}, 5000);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(result->audio_samples, 0u);
  EXPECT_EQ(result->audio_crc32, 0u);
  EXPECT_EQ(result->sample_rate, 0u);
  EXPECT_EQ(result->channels, 0u);
}

TEST_F(HeadlessRunTest, ARefusedScriptOptionFailsTheRun) {
  SessionConfig config = make_config();
  // The option is refused by name, and the run passes that error on instead of going ahead without
  // it.
  config.input_script = InputScript{{{"nope", 1}}, {}};
  const auto result = run_headless(std::move(config), HeadlessRequest{3, std::nullopt}, 5000);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, ErrorKind::option_invalid);
  EXPECT_EQ(result.error().message, "opcion desconocida: nope");
}

TEST_F(HeadlessRunTest, AnEndedLoadEndsTheRunEarly) {
  // The other requests leave the second field empty. With 3 there and this tape setting, the run
  // stops after 6 of its 50 frames.
  const auto result = run_headless(make_config({{"tape_active", {2, 4}}}), HeadlessRequest{50, 3}, 5000);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(result->frames, 6u);
  EXPECT_TRUE(result->load_end);
}

TEST_F(HeadlessRunTest, AFailedStartIsTheRunsError) {
  const auto result =
      run_headless(make_config({{"create_error", "no hay ROM"}}), HeadlessRequest{3, std::nullopt}, 5000);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, "no hay ROM");
}

TEST(VisibleFrameCrc, CoversTheVisibleBytesOfKnownFormatsOnly) {
  VideoFrame frame;
  frame.width = 1;
  frame.height = 2;
  frame.pitch = 6;
  frame.pixel_format = 2;
  // Each row is 6 bytes, of which one 2-byte pixel is visible; the nines are padding and must not
  // reach the checksum.
  frame.pixels = {1, 2, 9, 9, 9, 9, 3, 4, 9, 9, 9, 9};
  EXPECT_EQ(cli::visible_frame_crc32(frame), crc_of({1, 2, 3, 4}));
  frame.pixel_format = 3;
  EXPECT_EQ(cli::visible_frame_crc32(frame), 0u);
  frame.pixel_format = 1;
  frame.width = 2;  // 8 bytes a row do not fit a pitch of 6
  EXPECT_EQ(cli::visible_frame_crc32(frame), 0u);
  frame.width = 1;
  // The second row starts at byte 6 and needs 4 bytes, up to byte 10, but only 8 are left.
  frame.pixels.resize(8);  // the last row is short
  EXPECT_EQ(cli::visible_frame_crc32(frame), 0u);
}

}  // namespace
}  // namespace plena::test
