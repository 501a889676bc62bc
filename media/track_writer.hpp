#pragma once
#include <cstdint>
#include <span>

#include "media/disk_image.hpp"

namespace plena::media {

// The gaps and sync runs a track is laid with.
struct TrackLayout {
  std::uint8_t gap_byte = 0x4E;
  std::uint8_t sync_byte = 0x00;
  std::uint8_t sync_count = 12;
  bool mfm = true;
  std::uint16_t gap4a = 80;
  std::uint16_t gap1 = 50;
  std::uint16_t gap2 = 22;
  std::uint16_t gap3 = 54;
};

inline constexpr TrackLayout mfm_layout{0x4E, 0x00, 12, true, 80, 50, 22, 54};
inline constexpr TrackLayout fm_layout{0xFF, 0x00, 6, false, 40, 26, 11, 27};
// For tracks of large sectors, or of ten 512-byte sectors, that the usual gaps would not fit.
inline constexpr TrackLayout mfm_large_layout{0x4E, 0x00, 12, true, 16, 16, 22, 24};
inline constexpr TrackLayout fm_large_layout{0xFF, 0x00, 6, false, 8, 8, 11, 10};

// Every raw track built from a sector dump is one double-density revolution at 300 rpm.
inline constexpr std::uint32_t standard_track_length = 6250;

struct DataFieldResult {
  bool written = false;
  std::uint64_t data_offset = 0;
  bool gap_written = false;
};

// Lays IBM-style fields into a track from a position on. Each operation first checks that
// its field fits before the end of the track and writes nothing of it when it does not.
class TrackWriter {
 public:
  TrackWriter(DiskTrack& track, const TrackLayout& layout, std::uint64_t position = 0) noexcept
      : track_(&track), layout_(layout), position_(position) {}

  bool write_index_mark();
  bool write_id_field(std::uint8_t c, std::uint8_t h, std::uint8_t r, std::uint8_t n, bool bad_crc);
  bool write_data_mark(bool deleted);
  DataFieldResult write_data_field(std::span<const std::uint8_t> bytes, std::uint64_t length, bool deleted,
                                   std::uint8_t crc_xor, std::uint8_t fill);
  // count gap cells when they end before the end of the track; gives whether they did.
  bool write_gap(std::uint64_t count);
  // Gap cells from the position to the end of the track.
  void fill_gap_to_end();

  std::uint64_t position() const noexcept { return position_; }
  void set_position(std::uint64_t position) noexcept { position_ = position; }
  const TrackLayout& layout() const noexcept { return layout_; }

 private:
  std::uint64_t length() const noexcept { return track_->data.size(); }
  void put(std::uint8_t byte, std::uint8_t flag);
  void put_run(std::uint8_t byte, std::uint64_t count);
  void put_mark(std::uint8_t mark);
  std::uint64_t mark_cells() const noexcept { return layout_.mfm ? 3 : 0; }
  std::uint16_t crc_start() const noexcept;

  DiskTrack* track_;
  TrackLayout layout_;
  std::uint64_t position_;
};

// How a flat dump of sectors is laid on tracks.
struct SectorGeometry {
  std::uint8_t sectors_per_track = 0;
  std::uint8_t first_sector = 1;
  std::uint8_t size_code = 2;
  std::uint64_t interleave = 1;
  TrackLayout layout = mfm_layout;
  bool index_mark = false;
  std::uint8_t fill_byte = 0;
};

// Lays the dump track by track in track-index order, 6250 cells each; sectors the dump
// does not reach get the fill byte.
DiskImage build_disk_image(std::uint32_t sides, std::uint32_t cylinders, std::span<const std::uint8_t> dump,
                           const SectorGeometry& geometry);

}  // namespace plena::media
