#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "media/disk_image.hpp"

namespace plena::media {

// Raw dumps of 512-byte sectors, or .dsk files with a signature, which go to the .dsk
// reader and writer.
DiskReadResult read_msx_dsk(std::span<const std::uint8_t> file, const DiskReadOptions& options);
DiskWriteResult write_msx_dsk(const DiskImage& image, std::span<const std::uint8_t> disk_file);

// The 737,280-byte file of a blank, formatted 720 KB MSX-DOS disk.
std::vector<std::uint8_t> new_msx_disk();

}  // namespace plena::media
