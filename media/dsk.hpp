#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "media/disk_image.hpp"
#include "media/format_error.hpp"

namespace plena::media {

struct DskHeader {
  bool extended = false;
  std::uint32_t sides = 0;
  std::uint32_t cylinders = 0;
};

struct DskSectorEntry {
  std::uint8_t c = 0, h = 0, r = 0, n = 0;
  std::uint8_t st1 = 0, st2 = 0;
  std::uint64_t stored_length = 0;
};

// One stored track as the file lists it.
struct DskTrackEntry {
  std::uint64_t track_index = 0;
  std::uint64_t info_offset = 0;
  std::uint64_t block_size = 0;
  std::uint64_t data_offset = 0;
  bool mfm = true;
  std::uint8_t first_size_code = 0;
  // 0 plain; 1 a size-6 sector; 2 a size-6 sector then up to ten of size 2; 3 C = H = R =
  // N counting up; 4 track 38 with sizes 2, 1, 2, 1, … .
  std::uint8_t layout_kind = 0;
  std::optional<std::uint16_t> gap3_override;
  std::vector<DskSectorEntry> sectors;
};

// The blank disk the cores ask for.
struct NewDiskFormat {
  std::uint32_t sides = 1;
  std::uint32_t cylinders = 40;
  std::uint8_t sectors_per_track = 9;
  std::uint8_t first_sector = 1;
  std::uint8_t size_code = 2;
  std::uint8_t gap3 = 0x52;
  std::uint8_t filler = 0xE5;
  std::vector<std::uint8_t> boot_data;
};

std::expected<DskHeader, FormatError> read_dsk_header(std::span<const std::uint8_t> file);

// cylinders comes in from the header and is lowered to the stored tracks; longest_track is
// raised to the largest raw length a track needs.
std::expected<std::vector<DskTrackEntry>, FormatError> read_dsk_track_list(std::span<const std::uint8_t> file,
                                                                           bool extended, std::uint32_t sides,
                                                                           std::uint32_t& cylinders,
                                                                           std::uint32_t& longest_track,
                                                                           const DiskReadOptions& options);

DiskReadResult read_dsk(std::span<const std::uint8_t> file, const DiskReadOptions& options);

// Writes the extended form; tracks the machine never wrote are copied from disk_file.
DiskWriteResult write_dsk(const DiskImage& image, std::span<const std::uint8_t> disk_file);

DiskWriteResult new_formatted_disk(const NewDiskFormat& format);

}  // namespace plena::media
