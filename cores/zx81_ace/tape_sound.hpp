#pragma once
#include <algorithm>
#include <cstdint>

#include "devices/level_sampler.hpp"
#include "devices/tape_player.hpp"

// The tape catch-up and the sound update both machines run before they read the tape
// input or change what the speaker hears.
namespace plena::cores::zx81_ace {

// Applies the tape's due edges up to t and copies its level into `ear`; true when the
// level changed.
inline bool catch_up_tape(TapePlayer& tape, std::uint64_t t, bool& ear) {
  const bool before = ear;
  tape.catch_up(t);
  ear = tape.level;
  return ear != before;
}

// Moves the sound to a new level. A change the tape caused falls at its edge, so the
// sound follows the signal and not the moment the CPU happened to look; never before the
// frame began, since the sampler counts from there.
inline void set_sound_level(LevelSampler& sound, std::int16_t level, std::uint64_t t, std::uint64_t frame_start,
                            bool ear_changed, std::uint64_t last_change) {
  if (level == sound.level()) return;
  const std::uint64_t at = ear_changed ? std::max(frame_start, last_change) : t;
  sound.set_level(at > frame_start ? at - frame_start : 0, level);
}

}  // namespace plena::cores::zx81_ace
