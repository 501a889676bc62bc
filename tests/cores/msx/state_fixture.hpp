/*
 * Saves and loads a core's state through the core API, and reduces the frames it runs to checksums
 * so that two runs can be compared.
 */
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "core_fixture.hpp"
#include "util/crc32.hpp"

namespace plena::cores::msx::test {

// The size is asked for first and must match what is written. A failed call is reported by EXPECT
// and the buffer is still returned, as ASSERT cannot be used in a function with a return value.
inline std::vector<std::uint8_t> save(const plena::test::CoreInstance& core) {
  std::size_t size = 0;
  EXPECT_EQ(api().state_size(core.get(), &size), PLENA_STATUS_OK);
  std::vector<std::uint8_t> state(size);
  std::size_t written = 0;
  EXPECT_EQ(api().save_state(core.get(), state.data(), state.size(), &written), PLENA_STATUS_OK) << core.error();
  EXPECT_EQ(written, size);
  return state;
}

inline plena_status load(const plena::test::CoreInstance& core, const std::vector<std::uint8_t>& state) {
  return api().load_state(core.get(), state.data(), state.size());
}

// The picture and the sound of each of the next frames, with a key held now and then.
inline std::vector<std::uint32_t> run_crcs(plena::test::CoreInstance& core, int frames) {
  std::vector<std::uint32_t> crcs;
  for (int i = 0; i < frames; ++i) {
    // Cleared for each frame, so the key held in frames 0-4 is released in frame 5 and pressed
    // again in frame 40. The pattern restarts with each call.
    plena_input_state keys{};
    if (i % 40 < 5) keys.keys[4] = 0x02;  // host key 33
    api().set_input(core.get(), 0, &keys);
    core.run_frames(1);
    plena_video_frame video{};
    plena_audio_buffer audio{};
    api().video(core.get(), &video);
    api().audio(core.get(), &audio);
    crcs.push_back(crc32_of(
        std::span(reinterpret_cast<const std::uint8_t*>(video.pixels), std::size_t{video.pitch} * video.height)));
    crcs.push_back(crc32_of(std::span(reinterpret_cast<const std::uint8_t*>(audio.samples),
                                      std::size_t{audio.frame_count} * audio.channels * 2)));
  }
  // Two entries per frame: the picture at 2 * i, the sound at 2 * i + 1.
  return crcs;
}

}  // namespace plena::cores::msx::test
