#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "media/disk_image.hpp"
#include "media/track_writer.hpp"

namespace plena::media {

// TR-DOS tracks: 16 sectors of 256 bytes, ids 1-16 laid 1, 9, 2, 10, … .
inline constexpr SectorGeometry trdos_geometry{16, 1, 1, 2, TrackLayout{0x4E, 0x00, 12, true, 0, 10, 22, 60}, false, 0};
inline constexpr std::uint64_t trdos_sector_size = 256;
inline constexpr std::uint64_t trdos_track_size = 16 * trdos_sector_size;
// Sectors a blank 80 × 2 disk has free: every track but the catalogue track.
inline constexpr std::uint64_t trdos_free_sectors = 2544;

DiskReadResult read_trd(std::span<const std::uint8_t> file, const DiskReadOptions& options);
DiskWriteResult write_trd(const DiskImage& image, std::span<const std::uint8_t> disk_file);
DiskReadResult read_scl(std::span<const std::uint8_t> file, const DiskReadOptions& options);
DiskWriteResult write_scl(const DiskImage& image, std::span<const std::uint8_t> disk_file);

// The .trd file of a blank, catalogued 80 × 2 disk.
std::vector<std::uint8_t> new_trdos_disk();

// Gives a disk without a program named boot one that runs its first BASIC program; true
// when the disk was changed.
bool add_trdos_boot_file(DiskImage& image);

}  // namespace plena::media
