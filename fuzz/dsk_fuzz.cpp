#include <cstddef>
#include <cstdint>

#include "media/dsk.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  for (const plena::media::DiskReadOptions options :
       {plena::media::DiskReadOptions{false, false}, plena::media::DiskReadOptions{true, true}}) {
    auto image = plena::media::read_dsk(file, options);
    if (!image) continue;
    // Unmodified tracks are copied from the file, modified ones decoded from the cells.
    (void)plena::media::write_dsk(*image, file);
    for (auto& track : image->tracks) track.modified = true;
    (void)plena::media::write_dsk(*image, file);
  }
  return 0;
}
