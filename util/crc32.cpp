#include "util/crc32.hpp"

#include <zlib.h>

#include <algorithm>

namespace plena {

std::uint32_t crc32_of(std::span<const std::uint8_t> bytes) noexcept {
  // zlib counts in 32-bit lengths: feed it in runs of 1 GiB.
  constexpr std::size_t run = std::size_t{1} << 30;
  uLong crc = crc32(0L, Z_NULL, 0);
  for (std::size_t done = 0; done < bytes.size();) {
    const std::size_t n = std::min(run, bytes.size() - done);
    crc = crc32(crc, bytes.data() + done, static_cast<uInt>(n));
    done += n;
  }
  return static_cast<std::uint32_t>(crc);
}

}  // namespace plena
