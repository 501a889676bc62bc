#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/disk_image.hpp"

// The first half of the input is the cells' bytes, the second their flags.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plena::media::DiskTrack track;
  track.data.assign(data, data + size / 2);
  track.flags.assign(data + size / 2, data + size / 2 + size / 2);
  const std::vector<std::uint8_t> bytes(data, data + size);
  for (const auto& sector : plena::media::decode_track_sectors(track)) {
    (void)track.rewrite_sector(sector, bytes);
  }
  return 0;
}
