/*
 * Converts between .trd files, which hold the TR-DOS sectors in plain order, and disk images made
 * of raw tracks. read_trd takes the disk's shape from the system sector and leaves the track
 * layout to build_disk_image; write_trd decodes the tracks again and joins their sectors by id.
 * new_trdos_disk makes a blank file that passes read_trd's checks.
 */
#include <algorithm>

#include <fmt/format.h>

#include "media/disk_messages.hpp"
#include "media/trdos.hpp"

namespace plena::media {

namespace {

constexpr std::uint64_t system_sector = 0x800;  // track 0, logical sector 8 (id 9)
constexpr std::uint64_t max_cylinders = 83;

}  // namespace

std::vector<std::uint8_t> new_trdos_disk() {
  std::vector<std::uint8_t> file(80 * 2 * trdos_track_size, 0);
  std::uint8_t* sys = file.data() + system_sector;
  sys[0xE2] = 1;
  // Type 0x16 reads back in read_trd as 80 cylinders and two sides, which matches the size of the
  // file.
  sys[0xE3] = 0x16;
  // Low byte first: 2544 is 0x09F0, stored as 0xF0, 0x09.
  sys[0xE5] = static_cast<std::uint8_t>(trdos_free_sectors);
  sys[0xE6] = static_cast<std::uint8_t>(trdos_free_sectors >> 8);
  sys[0xE7] = 0x10;
  std::fill(sys + 0xEA, sys + 0xF3, ' ');
  std::fill(sys + 0xF5, sys + 0xFD, ' ');
  return file;
}

DiskReadResult read_trd(std::span<const std::uint8_t> file, const DiskReadOptions&) {
  // The file must reach the end of the system sector, 2304 bytes, before any of its fields can be
  // read.
  if (file.size() < system_sector + 0x100) {
    return std::unexpected(FormatError{format_truncated, std::string(msg::trd_no_system_sector)});
  }
  const std::uint8_t type = file[system_sector + 0xE3];
  if (type < 0x16 || type > 0x19 || file[system_sector + 0xE7] != 0x10) {
    return std::unexpected(FormatError{format_invalid, std::string(msg::trd_not_trdos)});
  }
  // The system sector names the first free sector: a dump that ends before it lost files.
  const std::uint64_t in_use = std::uint64_t{file[system_sector + 0xE2]} * trdos_track_size +
                               std::uint64_t{file[system_sector + 0xE1]} * trdos_sector_size;
  if (file.size() < in_use) {
    return std::unexpected(FormatError{format_truncated, fmt::format(msg::trd_cut, in_use, file.size())});
  }
  // Bit 3 means one side and bit 0 means 40 cylinders: 0x16 is 80 × 2, 0x17 is 40 × 2, 0x18 is 80
  // × 1 and 0x19 is 40 × 1.
  const std::uint32_t sides = (type & 0x08) != 0 ? 1 : 2;
  std::uint64_t cylinders = (type & 0x01) != 0 ? 40 : 80;
  // Dumps longer than their type says carry the extra cylinders some drives reach.
  const std::uint64_t cylinder_size = sides * trdos_track_size;
  if (file.size() > cylinders * cylinder_size) {
    // Rounds up so that a partly filled last cylinder is kept. With two sides a cylinder is 8192
    // bytes, so 660,000 bytes give 81; data beyond cylinder 83 is left out.
    cylinders = std::min(max_cylinders, (file.size() + cylinder_size - 1) / cylinder_size);
  }
  return build_disk_image(sides, static_cast<std::uint32_t>(cylinders), file, trdos_geometry);
}

DiskWriteResult write_trd(const DiskImage& image, std::span<const std::uint8_t>) {
  const std::uint32_t used = cylinders_in_use(image);
  std::vector<std::uint8_t> out;
  out.reserve(std::uint64_t{used} * image.sides * trdos_track_size);
  for (std::uint64_t c = 0; c < used; ++c) {
    for (std::uint64_t h = 0; h < image.sides; ++h) {
      const std::uint64_t t = c * image.sides + h;
      const std::vector<DecodedSector> sectors =
          t < image.tracks.size() ? decode_track_sectors(image.tracks[t]) : std::vector<DecodedSector>{};
      // Going by id and not by place on the track undoes the interleave. One unreadable sector
      // fails the whole write, since a gap would shift all data after it.
      for (std::uint8_t id = 1; id <= 16; ++id) {
        // An index t past the last track gives an empty list above, so this test also keeps
        // image.tracks[t] from being evaluated.
        const auto data = sectors.empty() ? std::nullopt : sector_data(image.tracks[t], sectors, id, trdos_sector_size);
        if (!data) {
          return std::unexpected(FormatError{format_unsupported, fmt::format(msg::trd_sector_missing, c, h, id)});
        }
        out.insert(out.end(), data->begin(), data->end());
      }
    }
  }
  return out;
}

}  // namespace plena::media
