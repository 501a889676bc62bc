#include <cstddef>
#include <cstdint>
#include <span>

#include "media/cpr_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto image = plena::media::read_cpr(std::span(data, size));
  // An accepted image is whole banks, at most 32 of them.
  if (image && (image->empty() || image->size() % 16384 != 0 || image->size() > 32 * 16384)) {
    __builtin_trap();
  }
  return 0;
}
