/*
 * Feeds the input to two tape readers, and traps unless a tape that read_tap accepts comes back
 * from write_tap byte for byte.
 */
#include <cstddef>
#include <cstdint>

#include "media/tap_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  // What a reader accepts must write back to the same file.
  if (auto tape = plena::media::read_tap(bytes, "fuzz.tap")) {
    std::vector<plena::media::DataBlock> blocks;
    // std::get throws for any other block kind, so such a block would also end the run.
    for (auto& block : *tape) blocks.push_back(std::get<plena::media::DataBlock>(block));
    const auto written = plena::media::write_tap({}, blocks);
    if (!written || !std::equal(written->begin(), written->end(), bytes.begin(), bytes.end())) __builtin_trap();
  }
  (void)plena::media::read_ace_tap(bytes, "fuzz.tap");
  return 0;
}
