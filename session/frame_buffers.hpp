#pragma once
#include <array>
#include <atomic>
#include <cstdint>

#include "session/video_frame.hpp"

namespace plena {

// Three frames handed from the emulation thread to the interface without a lock. The
// emulation thread owns `back`, the interface owns `front`, and the third index sits in
// one atomic byte together with a bit telling that it holds a frame not yet taken.
class FrameTripleBuffer {
 public:
  static constexpr uint8_t new_frame_bit = 4;

  // Emulation thread: the frame to fill, then publish it.
  VideoFrame& back_frame() { return frames_[back_]; }
  void publish() {
    const uint8_t old = shared_.exchange(static_cast<uint8_t>(back_ | new_frame_bit), std::memory_order_acq_rel);
    back_ = old & 3;
  }

  // Interface thread: moves the newest published frame to the front when there is one.
  bool has_new_frame() const { return (shared_.load(std::memory_order_acquire) & new_frame_bit) != 0; }
  bool take_newest() {
    if (!has_new_frame()) return false;
    const uint8_t old = shared_.exchange(front_, std::memory_order_acq_rel);
    front_ = old & 3;
    return true;
  }
  const VideoFrame& front_frame() const { return frames_[front_]; }

 private:
  std::array<VideoFrame, 3> frames_;
  uint8_t back_ = 0;
  uint8_t front_ = 1;
  std::atomic<uint8_t> shared_{2};
};

}  // namespace plena
