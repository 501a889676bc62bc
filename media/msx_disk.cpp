/*
 * Converts between raw MSX sector dumps and the track-level disk image. Reading and writing both
 * look for a .dsk signature first and hand such files over. Otherwise the reader settles sides and
 * sectors per track from the boot sector, the first FAT byte or the file size, and lays the dump
 * out as tracks. The writer goes the other way, decoding each track and appending its sectors by
 * cylinder, side and number. The blank disk is built as such a dump, with a boot sector the reader
 * understands.
 */
#include "media/msx_disk.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include <fmt/format.h>

#include "media/disk_messages.hpp"
#include "media/dsk.hpp"
#include "media/msx_boot_program.hpp"
#include "media/track_writer.hpp"
#include "sdk/bytes.hpp"

namespace plena::media {

namespace {

constexpr std::uint64_t msx_sector_size = 512;
constexpr std::uint64_t single_sided_size = 368640;
constexpr std::uint64_t max_cylinders = 85;

// The length test comes first so that memcmp never reads past the end of a shorter file.
bool has_dsk_signature(std::span<const std::uint8_t> file) {
  return file.size() >= 8 &&
         (std::memcmp(file.data(), "EXTENDED", 8) == 0 || std::memcmp(file.data(), "MV - CPC", 8) == 0);
}

std::unexpected<FormatError> fail(std::int32_t code, std::string message) {
  return std::unexpected(FormatError{code, std::move(message)});
}

}  // namespace

DiskReadResult read_msx_dsk(std::span<const std::uint8_t> file, const DiskReadOptions& options) {
  if (has_dsk_signature(file)) {
    return read_dsk(file, options);
  }
  const std::uint64_t size = file.size();
  // Zero is a multiple of 512, so the empty file needs its own test. Past this point there is at
  // least one whole sector, which keeps the boot sector reads below inside the file.
  if (size <= 7 || size % msx_sector_size != 0) {
    return fail(format_invalid, fmt::format(msg::msx_not_sectors, size));
  }
  // 368640 bytes are 80 tracks of 9 sectors on one side; other sizes start out as two-sided.
  std::uint64_t sides = size == single_sided_size ? 1 : 2;
  std::uint64_t sectors = 9;
  if (file[0] == 0xE9 || file[0] == 0xEB) {
    // A boot sector with a parameter block; values out of range fall back to the size rule.
    const std::uint64_t per_track = sdk::load_u16_le(file.data() + 0x18);
    const std::uint64_t heads = sdk::load_u16_le(file.data() + 0x1A);
    // A zero in either field would make the cylinder size zero and the division below fail.
    if (per_track >= 1 && per_track <= 255 && heads >= 1 && heads <= 255) {
      if (heads > 2) {
        return fail(format_unsupported, fmt::format(msg::msx_sides, heads));
      }
      sides = heads;
      sectors = per_track;
    }
  } else if (size > msx_sector_size && file[0x200] >= 0xF8) {
    // The second sector starts the FAT, whose first byte is the media descriptor. Bit 1 set means
    // 8 sectors and bit 0 a second side: 0xF9 gives 9 sectors and 2 sides, 0xFB gives 8 and 2.
    const std::uint8_t media = file[0x200];
    sectors = (media & 0x02) != 0 ? 8 : 9;
    sides = 1 + (media & 0x01);
  }
  const bool large = sectors >= 10;
  // From ten sectors on a tighter layout is used: 10 sectors take 48 + 5980 = 6028 bytes, where
  // the normal layout would take 6426.
  if ((large ? 48 + 598 * sectors : 146 + 628 * sectors) > standard_track_length) {
    return fail(format_unsupported, fmt::format(msg::msx_sectors_per_track, sectors));
  }
  const std::uint64_t cylinder_size = sectors * sides * msx_sector_size;
  // Rounds up, so a partly filled last cylinder still counts: 737280 bytes at 9216 per cylinder
  // give 80, and one sector more gives 81.
  const std::uint64_t cylinders = (size + cylinder_size - 1) / cylinder_size;
  if (cylinders > max_cylinders) {
    return fail(format_unsupported, fmt::format(msg::msx_cylinders, cylinders, max_cylinders));
  }
  const SectorGeometry geometry{static_cast<std::uint8_t>(sectors),    1,    2, 1,
                                large ? mfm_large_layout : mfm_layout, true, 0};
  return build_disk_image(static_cast<std::uint32_t>(sides), static_cast<std::uint32_t>(cylinders), file, geometry);
}

DiskWriteResult write_msx_dsk(const DiskImage& image, std::span<const std::uint8_t> disk_file) {
  if (has_dsk_signature(disk_file)) {
    return write_dsk(image, disk_file);
  }
  std::uint64_t sectors = 0;
  // The sector count is the unbroken run of numbers from 1 on the first track, so 1, 2 and 4 count
  // as two. The cap keeps the number within a byte.
  while (sectors < 255 && find_sector_data(image, 0, static_cast<std::uint8_t>(sectors + 1), msx_sector_size)) {
    ++sectors;
  }
  if (sectors == 0) {
    return fail(format_unsupported, std::string(msg::msx_no_track0));
  }
  const std::uint64_t used = cylinders_in_use(image);
  std::vector<std::uint8_t> out;
  out.reserve(used * image.sides * sectors * msx_sector_size);
  for (std::uint64_t c = 0; c < used; ++c) {
    for (std::uint64_t h = 0; h < image.sides; ++h) {
      // The sides of a cylinder are neighbours in the track list: on two sides, cylinder 3 side 1
      // is track 7.
      const std::uint64_t t = c * image.sides + h;
      const std::vector<DecodedSector> decoded =
          t < image.tracks.size() ? decode_track_sectors(image.tracks[t]) : std::vector<DecodedSector>{};
      for (std::uint64_t id = 1; id <= sectors; ++id) {
        // A track past the end of the list decodes to nothing, so this test also guards the index.
        const auto data = decoded.empty()
                              ? std::nullopt
                              : sector_data(image.tracks[t], decoded, static_cast<std::uint8_t>(id), msx_sector_size);
        // In a raw dump a sector's position is its only address, so a missing one fails the whole
        // write instead of shifting what follows.
        if (!data) {
          return fail(format_unsupported, fmt::format(msg::msx_sector_missing, c, h, id));
        }
        out.insert(out.end(), data->begin(), data->end());
      }
    }
  }
  return out;
}

std::vector<std::uint8_t> new_msx_disk() {
  std::vector<std::uint8_t> file(737280, 0);
  const std::uint8_t parameters[] = {
      0xEB, 0xFE, 0x90, 'N', 'M', 'S', ' ', '2', '.', '0', 'P',  // jump and OEM name
      0x00, 0x02,                                                // bytes per sector
      0x02,                                                      // sectors per cluster
      0x01, 0x00,                                                // reserved sectors
      0x02,                                                      // FATs
      0x70, 0x00,                                                // root directory entries
      0xA0, 0x05,                                                // total sectors
      0xF9,                                                      // media descriptor
      0x03, 0x00,                                                // sectors per FAT
      0x09, 0x00,                                                // sectors per track
      0x02, 0x00,                                                // heads
      0x00, 0x00,                                                // hidden sectors
  };
  std::copy(std::begin(parameters), std::end(parameters), file.begin());
  // The parameters fill exactly 30 bytes, so the boot program starts right behind them.
  std::copy(msx_boot_program.begin(), msx_boot_program.end(), file.begin() + 0x1E);
  // One reserved sector puts the first FAT at 0x200, and its three sectors put the second at
  // 0x800. Both must start with the same media byte as the boot sector.
  for (std::size_t fat : {0x200, 0x800}) {
    file[fat] = 0xF9;
    file[fat + 1] = 0xFF;
    file[fat + 2] = 0xFF;
  }
  // The data area starts after 1 boot, 6 FAT and 7 directory sectors: 14 * 512 = 0x1C00. The
  // directory before it stays zero, which marks its entries as unused.
  std::fill(file.begin() + 0x1C00, file.end(), 0xE5);
  return file;
}

}  // namespace plena::media
