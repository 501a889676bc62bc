#include "media/disk_files.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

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

// The +3 boots a disk whose directory lists "DISK" (attribute bits aside) in any user area.
bool cpm_entry_is_boot_file(std::span<const std::uint8_t> entry) {
  constexpr std::string_view boot_name = "DISK       ";
  if (!cpm_entry_names_file(entry)) return false;
  for (std::size_t i = 0; i < boot_name.size(); ++i) {
    if ((entry[1 + i] & 0x7F) != static_cast<std::uint8_t>(boot_name[i])) return false;
  }
  return true;
}

// The directory of an Amstrad or +3 CP/M disk: on the first track for the CPC's data
// format (sectors 0xC1..), after two reserved tracks for its system format (0x41..), after
// the reserved tracks the +3 boot sector gives otherwise (one when it gives none). The
// first four sectors hold the 64 entries every one of these formats has. Whether some
// entry fits `wanted`; `unknown` when the layout cannot be followed.
template <class Wanted>
bool cpm_directory_has(std::span<const std::uint8_t> bytes, Wanted wanted, bool unknown) {
  auto image = read_dsk(bytes, DiskReadOptions{});
  if (!image || image->tracks.empty() || image->sides == 0) return unknown;
  const auto first = decode_track_sectors(image->tracks[0]);
  if (first.empty()) return unknown;
  std::uint8_t base = 0xFF;
  std::uint8_t size_code = first[0].size_code;
  for (const auto& sector : first) base = std::min(base, sector.sector);
  std::uint64_t track = 0;
  if (base == 0x41) {
    track = 2;
  } else if (base != 0xC1) {
    track = 1;
    const auto boot = find_sector_data(*image, 0, base, sector_size(size_code));
    // Format byte 0 or 3 marks a boot sector that describes the disk.
    if (boot && boot->size() > 5 && ((*boot)[0] == 0 || (*boot)[0] == 3)) track = (*boot)[5];
  }
  const std::uint64_t track_index = track * image->sides;
  if (track_index >= image->tracks.size()) return unknown;
  for (std::uint8_t n = 0; n < 4; ++n) {
    const auto sector =
        find_sector_data(*image, track_index, static_cast<std::uint8_t>(base + n), sector_size(size_code));
    if (!sector) return unknown;
    for (std::size_t at = 0; at + cpm_entry <= sector->size(); at += cpm_entry) {
      if (wanted(std::span<const std::uint8_t>(*sector).subspan(at, cpm_entry))) return true;
    }
  }
  return false;
}

bool cpm_disk_holds_files(std::span<const std::uint8_t> bytes) {
  return cpm_directory_has(bytes, cpm_entry_names_file, true);
}

// The +3 ROM runs the first sector of a disk whose 512 bytes add up to 3 (modulo 256).
bool plus3_boot_sector_runs(std::span<const std::uint8_t> bytes) {
  auto image = read_dsk(bytes, DiskReadOptions{});
  if (!image || image->tracks.empty()) return false;
  constexpr std::size_t boot_size = 512;
  const auto boot = find_sector_data(*image, 0, 1, boot_size);
  if (!boot || boot->size() < boot_size) return false;
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < boot_size; ++i) sum = static_cast<std::uint8_t>(sum + (*boot)[i]);
  return sum == 3;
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

}  // namespace

bool disk_holds_files(std::string_view extension, std::span<const std::uint8_t> bytes) {
  if (extension == "trd") return trdos_disk_holds_files(bytes);
  // "SINCLAIR" and the count of the files that follow.
  if (extension == "scl") return bytes.size() <= 8 || bytes[8] != 0;
  if (extension == "dsk") return has_dsk_signature(bytes) ? cpm_disk_holds_files(bytes) : fat_disk_holds_files(bytes);
  return true;
}

bool disk_loads_untold(std::string_view extension, std::span<const std::uint8_t> bytes) {
  if (extension != "dsk" || !has_dsk_signature(bytes) || dsk_has_cpc_sectors(bytes)) {
    return disk_holds_files(extension, bytes);
  }
  return plus3_boot_sector_runs(bytes) || cpm_directory_has(bytes, cpm_entry_is_boot_file, true);
}

}  // namespace plena::media
