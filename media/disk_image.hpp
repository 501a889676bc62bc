#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "media/format_error.hpp"

namespace plena::media {

// Flag bits of a track cell.
inline constexpr std::uint8_t cell_mark = 0x01;  // written with a missing clock
inline constexpr std::uint8_t cell_weak = 0x02;  // reads differently every time

// Size in bytes of a sector of size code N; codes above 8 read as 8, as the controllers do.
constexpr std::uint64_t sector_size(std::uint8_t size_code) noexcept {
  return std::uint64_t{128} << (size_code < 8 ? size_code : 8);
}

// One ID field found on a track with the data field that belongs to it.
struct DecodedSector {
  std::uint8_t cylinder = 0;
  std::uint8_t head = 0;
  std::uint8_t sector = 0;
  std::uint8_t size_code = 0;
  bool id_mfm = false;
  bool id_crc_error = false;
  bool has_data = false;
  bool deleted = false;
  bool data_crc_error = false;
  std::uint64_t data_offset = 0;
  std::uint64_t data_length = 0;
  std::uint64_t first_weak = 0;
  std::uint64_t last_weak = 0;
  bool has_weak = false;
  std::uint64_t gap_length = 0;
};

// The cells of one revolution from the index hole: a byte and a flag byte per cell.
struct DiskTrack {
  std::vector<std::uint8_t> data;
  std::vector<std::uint8_t> flags;
  bool modified = false;

  // Replaces the data of a decoded sector of this track (0 beyond the given bytes) and
  // recomputes its CRC; false when the sector has no complete data field here.
  bool rewrite_sector(const DecodedSector& sector, std::span<const std::uint8_t> bytes);
};

// A floppy disk as raw tracks; track index = cylinder × sides + head.
struct DiskImage {
  std::uint32_t sides = 0;
  std::uint32_t cylinders = 0;
  std::vector<DiskTrack> tracks;
  bool write_protected = false;
  bool weak_data = false;

  DiskImage() = default;
  // sides × cylinders unformatted tracks of track_length zero cells.
  DiskImage(std::uint32_t sides, std::uint32_t cylinders, std::uint32_t track_length);
};

// What the cores hand every disk reader.
struct DiskReadOptions {
  bool index_marks = false;      // lay an index mark at the start of every .dsk track
  bool special_layouts = false;  // recognise the copy-protection layouts of .dsk files
};

// What every disk reader and writer gives.
using DiskReadResult = std::expected<DiskImage, FormatError>;
using DiskWriteResult = std::expected<std::vector<std::uint8_t>, FormatError>;

// The sectors of a track in the order their ID fields pass the head; nothing for a track
// whose flag vector does not match its data.
std::vector<DecodedSector> decode_track_sectors(const DiskTrack& track);

// The data of the first sector on the track with that id, a data field and exactly that
// data length; the span points into the track.
std::optional<std::span<const std::uint8_t>> find_sector_data(const DiskImage& image, std::uint64_t track_index,
                                                              std::uint8_t sector_id, std::uint64_t length);

// The same lookup among sectors already decoded from the track, for writers that read every
// sector of a track.
std::optional<std::span<const std::uint8_t>> sector_data(const DiskTrack& track, std::span<const DecodedSector> sectors,
                                                         std::uint8_t sector_id, std::uint64_t length);

// Rewrites the sector find_sector_data would find; false when there is none.
bool write_sector_data(DiskImage& image, std::uint64_t track_index, std::uint8_t sector_id, std::uint64_t length,
                       std::span<const std::uint8_t> bytes);

// 1 + the highest cylinder on which some side's track holds a sector; 0 for none. The raw
// dump writers store that many cylinders.
std::uint32_t cylinders_in_use(const DiskImage& image);

}  // namespace plena::media
