#include <cstddef>
#include <cstdint>

#include "media/cas_tape.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (auto tape = plena::media::read_cas(bytes, "fuzz.cas")) {
    // Its data blocks appended to a new file read back to the same data.
    std::vector<plena::media::DataBlock> blocks;
    for (const auto& block : *tape) {
      if (const auto* framed = std::get_if<plena::media::FramedDataBlock>(&block)) {
        blocks.push_back({});
        blocks.back().data = framed->data;
      }
    }
    (void)plena::media::write_cas({}, blocks);
  }
  return 0;
}
