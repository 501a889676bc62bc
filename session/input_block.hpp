#pragma once
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "sdk/plena_core.h"

namespace plena {

struct PointerMotion {
  int64_t dx = 0;
  int64_t dy = 0;
};

// A port's state held for a number of the machine's frames; `starts_hold` when it presses a
// key the person still holds, which the port's own state then holds on.
struct TimedPortState {
  plena_input_state state{};
  uint32_t frames = 1;
  bool starts_hold = false;
};

// A key the person holds down, seen by the window's passes. From the frame the machine first
// shows it, the machine runs no more frames with it than the person has held it as the
// window last saw, at the machine's own pace: a machine catching up, or a window whose next
// pass comes late, never holds a tap long enough to repeat it. Host times are the window's
// clock, in ns.
struct KeyHold {
  // Frames the host's timing may be out by: the window's passes and the machine's frames
  // do not line up, and a machine paced by its sound runs a few frames at once.
  static constexpr uint32_t slack_frames = 2;

  bool active = false;
  bool counting = false;      // the machine shows the key
  uint32_t least_frames = 1;  // the press the machine's ROM needs
  int64_t pressed_ns = 0;
  int64_t seen_ns = 0;  // the window's last look at the host keyboard with the key down
  uint64_t frames = 0;  // frames run with the key shown

  // Whether the next frame would hold the key longer than the person has, at `frame_ns`
  // a frame (0: the machine runs unlimited, as fast as it can).
  bool reached(int64_t frame_ns) const noexcept;
};

// The interface's input for the four ports, guarded by the session's input mutex. The
// interface writes it; the emulation thread takes it once per frame.
struct InputBlock {
  // Timed states waiting behind the one shown, at most this many.
  static constexpr std::size_t timed_limit = 128;

  std::array<plena_input_state, 4> ports{};
  std::array<uint8_t, 4> changed{};
  std::array<PointerMotion, 4> motion{};
  // The port whose `ports` entry is a timed state, shown for `timed_frames_left` more
  // frames; the states queued behind it follow in order, and `after_timed` (the port's
  // latest own state) once they are done. The frames are counted where the frames run, so
  // a key pressed and let go between two of the interface's passes lasts its frames however
  // many frames run before the next pass.
  bool timed_active = false;
  uint32_t timed_port = 0;
  uint32_t timed_frames_left = 0;
  std::vector<TimedPortState> timed;
  plena_input_state after_timed{};
  KeyHold hold;
  // The frames taken so far.
  uint64_t frames_taken = 0;
  // How long one of the machine's frames lasts at the speed chosen, in ns (0: unlimited);
  // the emulation thread keeps it.
  int64_t frame_ns = 20'000'000;

  // Interface side; the caller holds the input mutex. While a port shows timed states, its
  // own state waits until they are done.
  void set_port(uint32_t port, const plena_input_state& state) {
    if (timed_active && timed_port == (port & 3)) {
      after_timed = state;
      return;
    }
    ports[port & 3] = state;
    changed[port & 3] = 1;
  }
  // The port shows `state` for `frames` frames (at least one) once the timed states queued
  // before it are done; false when too many wait already, or another port's do.
  bool queue_timed(uint32_t port, const plena_input_state& state, uint32_t frames, bool starts_hold = false);
  // The key the next timed state that starts a hold presses went down at `pressed_ns`, and
  // the window saw it down at `seen_ns`; the press lasts at least `least_frames`.
  void start_hold(int64_t pressed_ns, int64_t seen_ns, uint32_t least_frames) noexcept {
    hold = KeyHold{true, false, least_frames, pressed_ns, seen_ns, 0};
  }
  // The frame a timed state queued now is first shown in, counted as `frames_taken`.
  uint64_t timed_end() const noexcept;
  // Emulation side: the machine waits for the window before its next frame.
  bool hold_waits() const noexcept { return hold.reached(frame_ns); }
  // Timed states shown or waiting.
  bool timed_pending() const noexcept { return timed_active; }
  // The state a timed state queued now for `port` comes straight after: the last one
  // waiting, or the port's own state while none does.
  const plena_input_state& latest_state(uint32_t port) const noexcept {
    port &= 3;
    if (timed_active && timed_port == port && !timed.empty()) return timed.back().state;
    return ports[port];
  }
  void add_motion(uint32_t port, int64_t dx, int64_t dy) {
    motion[port & 3].dx += dx;
    motion[port & 3].dy += dy;
  }
};

// Emulation side: copies the ports, their flags and motion under the mutex, clears the
// flags and motion, and counts the frame against the timed state shown.
InputBlock take_input(InputBlock& block, std::mutex& mutex);

}  // namespace plena
