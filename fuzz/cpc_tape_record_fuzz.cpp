#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cores/cpc/tape_record.hpp"

// The input is a data block's bytes; both sync bytes and lengths up to 4096 are tried.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint16_t length = static_cast<std::uint16_t>((data[0] << 8 | data[1]) % 4097);
  plena::media::DataBlock block;
  block.data.assign(data + 2, data + size);
  for (std::uint8_t sync : {std::uint8_t{0x2C}, std::uint8_t{0x16}}) {
    const auto decoded = plena::cores::cpc::decode_tape_record(block, sync, length);
    if (decoded && decoded->size() != length) std::abort();
  }
  return 0;
}
