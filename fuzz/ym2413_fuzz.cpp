#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cores/msx/ym2413.hpp"

// The input is a stream of register writes: per pair of bytes, bit 0 of the first picks
// port 0x7C or 0x7D and its other bits the number of chip steps to run first; the second
// is the value. Then the chip plays on for a while. Every finished sample must stay within
// what 18 cycles of the output table can sum to.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using plena::cores::msx::Ym2413;
  constexpr std::int32_t bound = 18 * 2 * 256;
  Ym2413 chip;
  auto run = [&chip](std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
      chip.generate();
      ++chip.steps;
      if (chip.cycles == 0) {
        if (chip.sample < -bound || chip.sample > bound) std::abort();
        chip.last_output = chip.sample;
        chip.sample = 0;
      }
    }
  };
  for (std::size_t at = 0; at + 1 < size; at += 2) {
    run(static_cast<std::uint32_t>(data[at] >> 1) * 3);
    chip.write(static_cast<std::uint8_t>(0x7C | (data[at] & 1)), data[at + 1]);
  }
  run(18 * 2000);
  return 0;
}
