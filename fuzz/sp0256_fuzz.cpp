#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "cores/spectrum/sp0256.hpp"

// A count n, then n pairs of (allophone, samples / 4), then the speech ROM (the rest of the
// bytes, at most 2 KB): each allophone is written and that many samples are taken. Every
// sample stays within the chip's range and every call returns.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t writes = std::min<std::size_t>(data[0], (size - 1) / 2);
  const std::size_t rom_at = 1 + 2 * writes;
  plena::cores::spectrum::Sp0256 chip(
      std::span<const std::uint8_t>(data + rom_at, std::min<std::size_t>(size - rom_at, 2048)));
  for (std::size_t i = 0; i < writes; ++i) {
    chip.latch(data[1 + 2 * i]);
    for (int n = 0; n < data[2 + 2 * i] * 4 + 1; ++n) {
      if (chip.next_sample() > 32764) std::abort();
    }
  }
  return 0;
}
