/*
 * Checks the steps that move data between a core and the session around a frame: fetch_video
 * copies the picture out, push_audio fills the ring, and apply_input sends the ports' states in.
 * Each test scripts the fake instance behind the fixture's host, calls one step and looks at what
 * was copied, recorded or refused.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <stop_token>
#include <vector>

#include "session/core_host_fixture.hpp"
#include "session/frame_steps.hpp"

namespace plena {
namespace {

using test::CoreHostTest;

TEST_F(CoreHostTest, FetchVideoCopiesAndRefusesEmptyFrames) {
  start();
  const uint32_t pixels[6] = {1, 2, 3, 4, 5, 6};
  // Three pixels of 4 bytes give a pitch of 12, and two rows give the 24 bytes expected below.
  instance().frame = {pixels, 3, 2, 12, 1, 4.0 / 3.0};
  VideoFrame frame;
  ASSERT_TRUE(fetch_video(host, 77, frame).has_value());
  EXPECT_EQ(frame.width, 3u);
  EXPECT_EQ(frame.frame, 77u);
  ASSERT_EQ(frame.pixels.size(), 24u);
  EXPECT_EQ(frame.pixels[4], 2);

  const plena_video_frame empty[] = {
      {nullptr, 3, 2, 12, 1, 1.0}, {pixels, 3, 2, 0, 1, 1.0}, {pixels, 3, 0, 12, 1, 1.0}};
  for (const auto& bad : empty) {
    instance().frame = bad;
    auto result = fetch_video(host, 78, frame);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, ErrorKind::internal);
    EXPECT_EQ(result.error().message, "el core entrego un cuadro vacio");
    // A refused fetch leaves the caller's frame as it was, so the last good picture, number 77, is
    // still there.
    EXPECT_EQ(frame.frame, 77u);
  }
  instance().frame = {pixels, 0, 1, 4, 1, 1.0};  // a width of 0 is accepted
  EXPECT_TRUE(fetch_video(host, 79, frame).has_value());
}

TEST_F(CoreHostTest, PushAudioChecksTheChannelCount) {
  start();
  auto ring = std::make_unique<AudioRing>();
  std::stop_source stop;
  const int16_t samples[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Four frames of two channels: 8 samples, which is the unit fill() counts in.
  instance().audio = {samples, 4, 2, 44100};
  // No announced format: the core's audio is not asked for.
  ASSERT_TRUE(push_audio(host, *ring, 1, stop.get_token(), {}).has_value());
  EXPECT_EQ(ring->fill(), 0u);

  // The ring now announces one channel while the core delivers two. This has to be an error, since
  // interleaved samples would otherwise be read with the wrong layout.
  ring->set_format(44100, 1, 150);
  auto mismatch = push_audio(host, *ring, 1, stop.get_token(), {});
  ASSERT_FALSE(mismatch.has_value());
  EXPECT_EQ(mismatch.error().message, "el core entrego audio con 2 canales y declaro 1");

  ring = std::make_unique<AudioRing>();
  ring->set_format(44100, 2, 150);
  ASSERT_TRUE(push_audio(host, *ring, 1, stop.get_token(), {}).has_value());
  EXPECT_EQ(ring->fill(), 8u);
  // Null samples count as no audio: the step succeeds and the ring stays at 8.
  instance().audio = {nullptr, 4, 2, 44100};
  ASSERT_TRUE(push_audio(host, *ring, 1, stop.get_token(), {}).has_value());
  EXPECT_EQ(ring->fill(), 8u);
}

TEST_F(CoreHostTest, ApplyInputSendsChangedAndMovedPortsOnly) {
  start();
  InputBlock block;
  std::mutex mutex;
  plena_input_state pressed{};
  pressed.buttons = 0x10;
  pressed.x = 5;
  block.set_port(0, pressed);
  // The two moves add up to 100000 and -100000, which don't fit the state's 16-bit x and y, so
  // they go out as 32767 and -32768.
  block.add_motion(2, 60000, -40000);
  block.add_motion(2, 40000, -60000);
  EXPECT_TRUE(apply_input(host, block, mutex).empty());
  // Port 0 was set and port 2 only moved; port 1 was left alone and must not be sent.
  ASSERT_EQ(instance().inputs.size(), 2u);
  EXPECT_EQ(instance().inputs[0].first, 0u);
  EXPECT_EQ(instance().inputs[0].second.buttons, 0x10u);
  EXPECT_EQ(instance().inputs[0].second.x, 5);
  EXPECT_EQ(instance().inputs[1].first, 2u);
  EXPECT_EQ(instance().inputs[1].second.x, 32767);
  EXPECT_EQ(instance().inputs[1].second.y, -32768);

  instance().inputs.clear();
  EXPECT_TRUE(apply_input(host, block, mutex).empty());  // nothing changed since
  EXPECT_TRUE(instance().inputs.empty());

  block.set_port(3, pressed);  // the fake refuses port 3
  block.set_port(1, pressed);
  // A refused port doesn't hold back the others: both states reach the fake, and the refusal comes
  // back in the list.
  auto errors = apply_input(host, block, mutex);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, "set_input: puerto invalido");
  EXPECT_EQ(instance().inputs.size(), 2u);
}

}  // namespace
}  // namespace plena
