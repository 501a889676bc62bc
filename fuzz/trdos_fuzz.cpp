/*
 * Reads the input as each of two disk formats and writes an accepted image in both, whichever it
 * came from.
 */
#include <cstddef>
#include <cstdint>

#include "media/trdos.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  for (auto reader : {plena::media::read_trd, plena::media::read_scl}) {
    auto image = reader(file, {});
    if (!image) continue;
    (void)plena::media::write_trd(*image, file);
    (void)plena::media::write_scl(*image, file);
    // The boot file changes the image, so it is written again.
    if (plena::media::add_trdos_boot_file(*image)) (void)plena::media::write_scl(*image, file);
  }
  return 0;
}
