/*
 * Loads arbitrary bytes as sound chip state, once per stereo setting, and plays three frames of
 * what the reader accepts. Sanitizing comes between loading and playing.
 */
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "devices/ay_sound.hpp"
#include "sdk/state_reader.hpp"

// The input as a saved AY (mono and stereo); whatever loads is sanitized and played.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const std::uint8_t stereo : {0, 1}) {
    plena::AySound ay(plena::AyConfig{1, 3'500'000, 16, 44'100, 69'888, 18000, stereo});
    plena::sdk::StateReader reader(std::span(data, size));
    ay.load_state(reader);
    if (!reader.finish()) {
      continue;
    }
    ay.sanitize();
    std::vector<std::int16_t> out;
    out.reserve(4000);
    const std::vector<std::int16_t> base(2000, 100);
    for (int frame = 0; frame < 3; ++frame) {
      for (std::uint8_t r = 0; r < 16; ++r) {
        ay.select(r);
        // Writes each register back raised by the frame number, so frame 0 keeps the loaded
        // values. The last time, 15 * 4000 = 60000, still falls before the frame's end at 69888.
        ay.write_register(static_cast<std::uint8_t>(ay.read_register() + frame), r * 4000u);
      }
      ay.end_frame(69'888);
      ay.mix_into(base, out);
    }
  }
  return 0;
}
