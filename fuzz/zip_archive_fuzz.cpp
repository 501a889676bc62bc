/*
 * Opens a copy of the input as a ZIP archive and reads its members.
 */
#include <cstddef>
#include <cstdint>

#include "archive/zip_archive.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto zip = plena::archive::detail::ZipArchive::open(std::vector<std::uint8_t>(data, data + size), "f.zip",
                                                      plena::archive::ArchiveLimits{});
  if (!zip) return 0;
  const std::size_t count = (*zip)->members().size();
  // The inclusive bound also asks for one index past the end: three members give reads 0 to 3.
  for (std::size_t i = 0; i <= count; ++i) (void)(*zip)->read(i);
  return 0;
}
