/*
 * Reads the bytes as an MSX disk and writes an accepted one twice, with the source file and
 * without.
 */
#include <cstddef>
#include <cstdint>

#include "media/msx_disk.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  auto image = plena::media::read_msx_dsk(file, {});
  if (image) {
    (void)plena::media::write_msx_dsk(*image, file);
    (void)plena::media::write_msx_dsk(*image, {});
  }
  return 0;
}
