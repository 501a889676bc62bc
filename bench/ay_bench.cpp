// Frames per second of the AY with its samplers: Spectrum 128 timing, 1000 register writes
// spread over each frame, then the frame's end and the mix.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "devices/ay_sound.hpp"

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 5000;
  constexpr std::uint64_t kFrame = 70'908;
  plena::AySound ay(plena::AyConfig{1, 3'546'900, 16, 44'100, kFrame, 18000, 1});
  std::vector<std::int16_t> base(890, 0);
  std::vector<std::int16_t> out;
  out.reserve(2 * 890);
  std::uint32_t seed = 1;
  const auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < frames; ++frame) {
    for (std::uint64_t i = 0; i < 1000; ++i) {
      seed = seed * 1664525u + 1013904223u;
      ay.select(static_cast<std::uint8_t>((seed >> 24) % 14));
      ay.write_register(static_cast<std::uint8_t>(seed >> 8), i * kFrame / 1000);
    }
    ay.end_frame(kFrame);
    ay.mix_into(base, out);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("ay: %d frames with 1000 writes each in %.3f s = %.0f frames/s (%.1fx real time at 50 Hz)\n", frames,
              seconds, frames / seconds, frames / seconds / 50.0);
  return 0;
}
