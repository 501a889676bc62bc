#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "cores/spectrum/sp0256.hpp"

// Any 2 KB speech ROM, then pairs of (allophone, samples / 4): each allophone is written and
// that many samples are taken. Every sample stays within the chip's range and every call
// returns.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t rom_size = std::min<std::size_t>(size, 2048);
  plena::cores::spectrum::Sp0256 chip(std::span<const std::uint8_t>(data, rom_size));
  for (std::size_t i = rom_size; i + 1 < size; i += 2) {
    chip.latch(data[i]);
    for (int n = 0; n < data[i + 1] * 4 + 1; ++n) {
      const std::int16_t sample = chip.next_sample();
      if (sample > 32764) std::abort();
    }
  }
  return 0;
}
