#pragma once
#include <cstdint>
#include <expected>
#include <functional>
#include <mutex>
#include <stop_token>
#include <vector>

#include "session/audio_ring.hpp"
#include "session/core_host.hpp"
#include "session/input_block.hpp"
#include "session/video_frame.hpp"

namespace plena {

// The steps of a session pass that move data between the core and the interface. Each
// gives its errors back; the session reports them and goes on with the frame.

// Copies the core's current frame, numbered frame_number, reusing the frame's storage.
std::expected<void, SessionError> fetch_video(const CoreHost& host, uint64_t frame_number, VideoFrame& out);

// Appends the core's samples of the last frame to the ring (see AudioRing::push).
std::expected<AudioPushResult, SessionError> push_audio(const CoreHost& host, AudioRing& ring, uint32_t max_wait_ms,
                                                        std::stop_token stop, const std::function<void()>& wait);

// Hands the ports the interface changed or moved since the last frame to the core;
// pointer motion goes in as the port's x and y, clamped to 16 bits. `keys_held`, when given,
// tells whether any port now holds a key of a machine keyboard.
std::vector<SessionError> apply_input(const CoreHost& host, InputBlock& block, std::mutex& mutex,
                                      bool* keys_held = nullptr);

}  // namespace plena
