#include <cstddef>
#include <cstdint>

#include "archive/seven_zip_archive.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto sz = plena::archive::detail::SevenZipArchive::open(std::vector<std::uint8_t>(data, data + size), "f.7z",
                                                          plena::archive::ArchiveLimits{});
  if (!sz) return 0;
  const std::size_t count = (*sz)->members().size();
  // Every member, then the first again: the second pass goes through the block cache.
  for (std::size_t i = 0; i <= count; ++i) (void)(*sz)->read(i);
  if (count > 0) (void)(*sz)->read(0);
  return 0;
}
