#include <cstddef>
#include <cstdint>

#include "media/cpc_boot_program.hpp"

// The input as the raw tracks of a disk: split into three tracks of one side so that every
// layout's cylinder can be reached.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plena::media::DiskImage image;
  image.sides = 1;
  image.cylinders = 3;
  image.tracks.resize(3);
  const std::size_t third = size / 3;
  for (std::size_t t = 0; t < 3; ++t) {
    const std::uint8_t* start = data + t * third;
    const std::size_t length = t == 2 ? size - 2 * third : third;
    image.tracks[t].data.assign(start, start + length);
    image.tracks[t].flags.assign(length, 0);
  }
  (void)plena::media::find_cpc_boot_program(image);
  return 0;
}
