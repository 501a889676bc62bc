#include "media/disk_files.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "media/dsk.hpp"
#include "media/dsk_kind.hpp"

namespace plena::media {
namespace {

constexpr std::uint8_t cpm_unused = 0xE5;
constexpr std::size_t cpm_entry = 32;
// User numbers 0 to 15 name files; 0xE5 is an unused entry, higher values labels and
// time stamps.
constexpr std::uint8_t cpm_last_user = 15;

// A CP/M directory entry in use: user numbers 0 to 15 name files.
bool cpm_entry_names_file(std::span<const std::uint8_t> entry) { return entry[0] <= cpm_last_user; }

// How a CP/M disk of the +3 or the CPC is laid out: the tracks before the directory, the
// sectors of a track, the blocks the directory entries give, as the disk system finds them.
struct CpmGeometry {
  std::uint8_t base = 1;  // id of a track's first sector
  std::uint32_t sectors = 9;
  std::uint64_t sector_bytes = 512;
  std::uint32_t reserved = 1;  // tracks before the directory
  std::uint64_t block_bytes = 1024;
  std::uint32_t directory_blocks = 2;
  std::uint32_t tracks_per_side = 40;
  std::uint32_t sidedness = 0;  // 0 one side, 1 the sides alternate, 2 one side after the other
};

// The CPC's data format has its sectors from 0xC1 and no reserved track, its system format
// from 0x41 after two; any other disk is a +3 one, whose first sector describes it when it
// starts with format byte 0 or 3 (one reserved track otherwise).
std::optional<CpmGeometry> cpm_geometry(const DiskImage& image) {
  if (image.tracks.empty() || image.sides == 0) return std::nullopt;
  const auto first = decode_track_sectors(image.tracks[0]);
  if (first.empty()) return std::nullopt;
  CpmGeometry geometry;
  geometry.base = 0xFF;
  for (const auto& sector : first) geometry.base = std::min(geometry.base, sector.sector);
  geometry.sector_bytes = sector_size(first[0].size_code);
  geometry.tracks_per_side = image.cylinders;
  if (geometry.base == 0x41) {
    geometry.reserved = 2;
  } else if (geometry.base == 0xC1) {
    geometry.reserved = 0;
  } else {
    const auto spec = find_sector_data(image, 0, geometry.base, geometry.sector_bytes);
    if (spec && spec->size() >= 8 && ((*spec)[0] == 0 || (*spec)[0] == 3)) {
      const auto& s = *spec;
      // Sizes beyond what any drive writes mark a sector that only looks like a description.
      if (s[2] == 0 || s[3] == 0 || s[4] > 3 || s[6] > 7 || s[7] == 0) return std::nullopt;
      geometry.sidedness = s[1] & 3;
      geometry.tracks_per_side = s[2];
      geometry.sectors = s[3];
      geometry.sector_bytes = std::uint64_t{128} << s[4];
      geometry.reserved = s[5];
      geometry.block_bytes = std::uint64_t{128} << s[6];
      geometry.directory_blocks = s[7];
    }
  }
  if (geometry.block_bytes < geometry.sector_bytes) return std::nullopt;
  return geometry;
}

// The index in the image of the geometry's logical track `track`.
std::uint64_t cpm_track_index(const CpmGeometry& geometry, const DiskImage& image, std::uint64_t track) {
  switch (geometry.sidedness) {
    case 1: return (track / 2) * image.sides + track % 2;
    case 2:
      if (track >= geometry.tracks_per_side) return (track - geometry.tracks_per_side) * image.sides + 1;
      return track * image.sides;
    default: return track * image.sides;
  }
}

// Where the logical sector `sector`, counted from the directory's first, lies: its track
// index x 256 + its id.
std::uint64_t cpm_sector_key(const CpmGeometry& geometry, const DiskImage& image, std::uint64_t sector) {
  const std::uint64_t track = geometry.reserved + sector / geometry.sectors;
  return cpm_track_index(geometry, image, track) * 256 + geometry.base + sector % geometry.sectors;
}

// The directory's bytes; none when a sector of it cannot be read.
std::optional<std::vector<std::uint8_t>> cpm_directory(const CpmGeometry& geometry, const DiskImage& image) {
  const std::uint64_t sectors = geometry.directory_blocks * geometry.block_bytes / geometry.sector_bytes;
  std::vector<std::uint8_t> directory;
  for (std::uint64_t n = 0; n < sectors; ++n) {
    const std::uint64_t key = cpm_sector_key(geometry, image, n);
    const auto sector = find_sector_data(image, key / 256, static_cast<std::uint8_t>(key % 256), geometry.sector_bytes);
    if (!sector) return std::nullopt;
    directory.insert(directory.end(), sector->begin(), sector->end());
  }
  return directory;
}

bool cpm_disk_holds_files(std::span<const std::uint8_t> bytes) {
  const auto image = read_dsk(bytes, DiskReadOptions{});
  if (!image) return true;
  const auto geometry = cpm_geometry(*image);
  if (!geometry) return true;
  const auto directory = cpm_directory(*geometry, *image);
  if (!directory) return true;
  for (std::size_t at = 0; at + cpm_entry <= directory->size(); at += cpm_entry) {
    if (cpm_entry_names_file(std::span<const std::uint8_t>(*directory).subspan(at, cpm_entry))) return true;
  }
  return false;
}

// The sectors of the blocks the directory's file entries give. A disk of more than 255
// blocks numbers them in two bytes, eight to an entry, a smaller one in one byte each.
std::vector<std::uint64_t> cpm_file_sectors(const CpmGeometry& geometry, const DiskImage& image) {
  std::vector<std::uint64_t> keys;
  const auto directory = cpm_directory(geometry, image);
  if (!directory) return keys;
  const std::uint64_t tracks = std::uint64_t{geometry.tracks_per_side} * (geometry.sidedness == 0 ? 1 : 2);
  if (tracks <= geometry.reserved) return keys;
  const std::uint64_t per_block = geometry.block_bytes / geometry.sector_bytes;
  const std::uint64_t blocks = (tracks - geometry.reserved) * geometry.sectors / per_block;
  const bool wide = blocks > 255;
  for (std::size_t at = 0; at + cpm_entry <= directory->size(); at += cpm_entry) {
    const auto entry = std::span<const std::uint8_t>(*directory).subspan(at, cpm_entry);
    if (!cpm_entry_names_file(entry)) continue;
    for (std::size_t i = 16; i < cpm_entry; i += wide ? 2 : 1) {
      const std::uint64_t block = wide ? entry[i] | (std::uint64_t{entry[i + 1]} << 8) : entry[i];
      // The directory's own blocks come first: an entry that names them names no file's data.
      if (block < geometry.directory_blocks || block >= blocks) continue;
      for (std::uint64_t n = 0; n < per_block; ++n) {
        keys.push_back(cpm_sector_key(geometry, image, block * per_block + n));
      }
    }
  }
  return keys;
}

std::uint32_t le16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return bytes[at] | (std::uint32_t{bytes[at + 1]} << 8);
}

// An MSX disk as raw sectors: the root folder after the boot sector and the FATs that its
// parameter block gives; an entry starting with 0 ends it, 0xE5 is a removed file.
bool fat_disk_holds_files(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 512) return true;
  const std::uint32_t sector = le16(bytes, 0x0B);
  const std::uint32_t reserved = le16(bytes, 0x0E);
  const std::uint32_t fats = bytes[0x10];
  const std::uint32_t entries = le16(bytes, 0x11);
  const std::uint32_t fat_sectors = le16(bytes, 0x16);
  if (sector != 512 || fats == 0 || entries == 0) return true;
  const std::uint64_t start = (std::uint64_t{reserved} + std::uint64_t{fats} * fat_sectors) * sector;
  const std::uint64_t end = start + std::uint64_t{entries} * 32;
  if (end > bytes.size()) return true;
  constexpr std::uint8_t volume_label = 0x08;
  for (std::uint64_t at = start; at < end; at += 32) {
    if (bytes[at] == 0) return false;
    if (bytes[at] != cpm_unused && (bytes[at + 11] & volume_label) == 0) return true;
  }
  return false;
}

// TR-DOS: 128 entries of 16 bytes on the first sectors; 0 ends the list, 1 is a removed file.
bool trdos_disk_holds_files(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t entries = 128;
  if (bytes.size() < entries * 16) return true;
  for (std::size_t at = 0; at < entries * 16; at += 16) {
    if (bytes[at] == 0) return false;
    if (bytes[at] != 1) return true;
  }
  return false;
}

// TR-DOS numbers the sectors of a track 0 to 15 (ids 1 to 16) and the tracks of both sides
// in turn, as the image does. A catalogue entry gives its file's first track and sector and
// its length in sectors; the file's sectors follow one another from there.
std::vector<std::uint64_t> trdos_file_sectors(const DiskImage& image) {
  constexpr std::uint64_t per_track = 16;
  std::vector<std::uint64_t> keys;
  for (std::uint8_t id = 1; id <= 8; ++id) {
    const auto sector = find_sector_data(image, 0, id, 256);
    if (!sector) return keys;
    for (std::size_t at = 0; at < sector->size(); at += 16) {
      const auto entry = sector->subspan(at, 16);
      if (entry[0] == 0) return keys;
      if (entry[0] == 1) continue;
      // Track 0 is the catalogue's own: an entry that points there names no file's data.
      const std::uint64_t first = std::max<std::uint64_t>(entry[15] * per_track + entry[14], per_track);
      const std::uint64_t end = entry[15] * per_track + entry[14] + entry[13];
      for (std::uint64_t n = first; n < end; ++n) keys.push_back((n / per_track) * 256 + 1 + n % per_track);
    }
  }
  return keys;
}

}  // namespace

bool disk_holds_files(std::string_view extension, std::span<const std::uint8_t> bytes) {
  if (extension == "trd") return trdos_disk_holds_files(bytes);
  // "SINCLAIR" and the count of the files that follow.
  if (extension == "scl") return bytes.size() <= 8 || bytes[8] != 0;
  if (extension == "dsk") return has_dsk_signature(bytes) ? cpm_disk_holds_files(bytes) : fat_disk_holds_files(bytes);
  return true;
}

SectorOwners::SectorOwners(DiskSystem system, const DiskImage& image) {
  if (system == DiskSystem::trdos) {
    loading_ = trdos_file_sectors(image);
  } else if (system == DiskSystem::plus3dos || system == DiskSystem::amsdos) {
    const auto geometry = cpm_geometry(image);
    if (!geometry) return;
    loading_ = cpm_file_sectors(*geometry, image);
    // The first sector of the first track: the +3 runs it only when its bytes add up to 3,
    // which its machine sees; the CPC's CP/M boot reads the system format's and runs it.
    boot_ = geometry->base;
    if (system == DiskSystem::amsdos) {
      if (geometry->base == 0x41) {
        loading_.push_back(*boot_);
      } else {
        boot_.reset();
      }
    }
  }
  std::ranges::sort(loading_);
}

bool SectorOwners::loads(std::uint64_t track_index, std::uint8_t sector_id) const {
  return std::ranges::binary_search(loading_, track_index * 256 + sector_id);
}

bool SectorOwners::boot(std::uint64_t track_index, std::uint8_t sector_id) const {
  return boot_ == track_index * 256 + sector_id;
}

}  // namespace plena::media
