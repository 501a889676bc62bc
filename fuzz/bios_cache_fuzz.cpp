#include <cstddef>
#include <cstdint>

#include "archive/bios_cache.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto index = plena::archive::parse_bios_cache(std::span(data, size));
  if (!index) return 0;
  // A loaded index is written again when the scan changes it, and queried by key.
  (void)plena::archive::bios_cache_text(*index);
  for (const auto& file : index->files)
    for (const auto& entry : file.entries) (void)index->find(entry.crc32, entry.size);
  return 0;
}
