/*
 * Turns a flat sector dump into raw disk tracks, one cell at a time. build_disk_image cuts the
 * dump into tracks, works out the order of the sectors round a track and has a TrackWriter lay an
 * ID field and a data field for each sector, with gap bytes after the last one. The write methods
 * share position_, which put moves on by one cell. They check the room before they lay a field,
 * since put itself checks nothing.
 */
#include "media/track_writer.hpp"

#include <algorithm>
#include <vector>

#include "media/disk_crc.hpp"

namespace plena::media {

// Has no bounds check, so the caller must know that position_ is below length(). data and flags
// share one index and must be equally long.
void TrackWriter::put(std::uint8_t byte, std::uint8_t flag) {
  track_->data[position_] = byte;
  track_->flags[position_] = flag;
  ++position_;
}

void TrackWriter::put_run(std::uint8_t byte, std::uint64_t count) {
  for (std::uint64_t i = 0; i < count; ++i) {
    put(byte, 0);
  }
}

// In MFM a mark is three clock-less 0xA1 and a plain mark byte; in FM the mark byte itself
// is written without clock.
void TrackWriter::put_mark(std::uint8_t mark) {
  put_run(layout_.sync_byte, layout_.sync_count);
  if (layout_.mfm) {
    for (int i = 0; i < 3; ++i) {
      put(0xA1, cell_mark);
    }
  }
  put(mark, layout_.mfm ? 0 : cell_mark);
}

// The MFM start value already accounts for the three 0xA1 bytes of put_mark, so in both modes the
// mark byte is the first one a caller feeds in.
std::uint16_t TrackWriter::crc_start() const noexcept { return layout_.mfm ? crc16_after_mfm_sync : crc16_preset; }

bool TrackWriter::write_index_mark() {
  // With >= a field that would end exactly at the end of the track is refused too.
  if (position_ + layout_.gap4a + layout_.sync_count + mark_cells() + 1 >= length()) {
    return false;
  }
  put_run(layout_.gap_byte, layout_.gap4a);
  put_mark(0xFC);
  return true;
}

bool TrackWriter::write_id_field(std::uint8_t c, std::uint8_t h, std::uint8_t r, std::uint8_t n, bool bad_crc) {
  // The 7 is the mark byte, four ID bytes and two CRC bytes.
  if (position_ + layout_.sync_count + mark_cells() + 7 >= length()) {
    return false;
  }
  put_mark(0xFE);
  const std::uint8_t id[] = {0xFE, c, h, r, n};
  for (int i = 1; i < 5; ++i) {
    put(id[i], 0);
  }
  const std::uint16_t crc = crc16_update(crc_start(), id);
  put(static_cast<std::uint8_t>(crc >> 8), 0);
  // Inverting the low byte guarantees a mismatch, whatever the right CRC is.
  put(static_cast<std::uint8_t>(bad_crc ? (crc & 0xFF) ^ 0xFF : crc & 0xFF), 0);
  // A false from here means only that gap2 did not fit; the ID field is already laid.
  return write_gap(layout_.gap2);
}

bool TrackWriter::write_data_mark(bool deleted) {
  // The room check counts gap2 although no gap2 cell is laid here.
  if (position_ + layout_.gap2 + layout_.sync_count + mark_cells() + 1 >= length()) {
    return false;
  }
  put_mark(deleted ? 0xF8 : 0xFB);
  return true;
}

DataFieldResult TrackWriter::write_data_field(std::span<const std::uint8_t> bytes, std::uint64_t length_, bool deleted,
                                              std::uint8_t crc_xor, std::uint8_t fill) {
  DataFieldResult result;
  if (!write_data_mark(deleted)) {
    return result;
  }
  if (position_ + length_ + 2 >= length()) {
    return result;
  }
  result.written = true;
  result.data_offset = position_;
  // write_data_mark has just left the mark in the cell before position_. Reading it back makes the
  // CRC cover 0xF8 or 0xFB, whichever was written.
  std::uint16_t crc = crc16_update(crc_start(), track_->data[position_ - 1]);
  for (std::uint64_t i = 0; i < length_; ++i) {
    const std::uint8_t byte = i < bytes.size() ? bytes[i] : fill;
    crc = crc16_update(crc, byte);
    put(byte, 0);
  }
  put(static_cast<std::uint8_t>(crc >> 8), 0);
  put(static_cast<std::uint8_t>((crc & 0xFF) ^ crc_xor), 0);
  result.gap_written = write_gap(layout_.gap3);
  return result;
}

bool TrackWriter::write_gap(std::uint64_t count) {
  if (position_ + count >= length()) {
    return false;
  }
  put_run(layout_.gap_byte, count);
  return true;
}

void TrackWriter::fill_gap_to_end() {
  while (position_ < length()) {
    put(layout_.gap_byte, 0);
  }
}

DiskImage build_disk_image(std::uint32_t sides, std::uint32_t cylinders, std::span<const std::uint8_t> dump,
                           const SectorGeometry& g) {
  const std::uint64_t size = sector_size(g.size_code);
  const std::uint64_t track_bytes = g.sectors_per_track * size;
  DiskImage image;
  image.sides = sides;
  image.cylinders = cylinders;
  image.tracks.reserve(std::uint64_t{sides} * cylinders);

  // Sector i goes to slot[i]; wrapping past the last slot moves on to the first free one.
  std::vector<std::uint64_t> slot(g.sectors_per_track, 0);
  // Counts the wraps that landed on a taken slot. With 16 sectors and interleave 2, sectors 0 to 7
  // take slots 0, 2 … 14; the next step gives 16, wraps to 0, which is taken, and becomes 1, so
  // sectors 8 to 15 take 1, 3 … 15.
  std::uint64_t bumps = 0;
  for (std::uint64_t k = 1; k < g.sectors_per_track; ++k) {
    std::uint64_t s = slot[k - 1] + g.interleave;
    if (s >= g.sectors_per_track) {
      s -= g.sectors_per_track;
      if (s <= bumps) {
        s += 1;
        bumps += 1;
      }
    }
    slot[k] = s;
  }
  const TrackLayout& layout = g.layout;
  // Must equal what write_id_field and write_data_field lay together, or neighbouring slots
  // overlap. The 10 is 7 cells of ID and its CRC plus the data mark and its CRC; the 6 is two runs
  // of 0xA1. A 256-byte sector with gaps of 22 and 60 takes 378 cells.
  const std::uint64_t slot_length =
      size + layout.gap2 + layout.gap3 + (layout.mfm ? 6 : 0) + 2 * std::uint64_t{layout.sync_count} + 10;

  for (std::uint64_t c = 0; c < cylinders; ++c) {
    for (std::uint64_t h = 0; h < sides; ++h) {
      const std::uint64_t offset = (c * sides + h) * track_bytes;
      std::span<const std::uint8_t> chunk;
      if (offset < dump.size()) {
        // The last chunk may be short, and past the end of the dump it stays empty;
        // write_data_field then supplies the fill byte.
        chunk = dump.subspan(offset, std::min<std::uint64_t>(dump.size() - offset, track_bytes));
      }
      DiskTrack track;
      track.data.assign(standard_track_length, 0);
      track.flags.assign(standard_track_length, 0);
      TrackWriter writer(track, layout);
      if (g.index_mark) {
        writer.write_index_mark();
      }
      writer.write_gap(layout.gap1);
      const std::uint64_t base = writer.position();
      for (std::uint64_t i = 0; i < g.sectors_per_track; ++i) {
        // Sectors are written in id order but lie in slot order, so the position is set anew for
        // each one.
        writer.set_position(base + slot[i] * slot_length);
        writer.write_id_field(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(h),
                              static_cast<std::uint8_t>(g.first_sector + i), g.size_code, false);
        std::span<const std::uint8_t> bytes;
        if (i * size < chunk.size()) {
          bytes = chunk.subspan(i * size, std::min<std::uint64_t>(chunk.size() - i * size, size));
        }
        writer.write_data_field(bytes, size, false, 0, g.fill_byte);
      }
      // The last sector written need not lie in the last slot, so the closing gap starts from the
      // end of all slots, capped at the track length.
      writer.set_position(std::min<std::uint64_t>(base + g.sectors_per_track * slot_length, standard_track_length));
      writer.fill_gap_to_end();
      image.tracks.push_back(std::move(track));
    }
  }
  return image;
}

}  // namespace plena::media
