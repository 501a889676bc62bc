#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "media/trdos.hpp"
#include "sdk/state_writer.hpp"

namespace plena::fuzz {

struct BlockShape {
  const char* name;
  std::uint16_t version;
  std::size_t length;
};

// Cuts the input into the payloads of the given blocks (zero-filled past its end), so the
// fuzzer works on field values rather than on block headers.
inline std::vector<std::uint8_t> state_from(const std::uint8_t* data, std::size_t size,
                                            std::initializer_list<BlockShape> blocks) {
  sdk::StateWriter out;
  std::size_t at = 0;
  for (const BlockShape& block : blocks) {
    std::vector<std::uint8_t> payload(block.length, 0);
    const std::size_t take = at < size ? std::min(block.length, size - at) : 0;
    std::copy_n(data + at, take, payload.begin());
    at += block.length;
    out.begin_block(block.name, block.version);
    out.put_bytes(payload);
    out.end_block();
  }
  return *out.finish();
}

inline const media::DiskImage& blank_trdos_disk() {
  static const media::DiskImage image = *media::read_trd(media::new_trdos_disk(), {});
  return image;
}

}  // namespace plena::fuzz
