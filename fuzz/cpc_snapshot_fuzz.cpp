#include <cstddef>
#include <cstdint>
#include <span>

#include "media/cpc_snapshot.hpp"

// An accepted snapshot has whole 64 KB blocks, one to nine of them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto snap = plena::media::read_cpc_sna(std::span(data, size));
  if (snap && (snap->ram.empty() || snap->ram.size() % 65536 != 0 || snap->ram.size() > 9 * 65536)) {
    __builtin_trap();
  }
  return 0;
}
