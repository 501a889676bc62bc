/*
 * Finds sectors in raw track cells by scanning for address marks, as a floppy controller would,
 * and reads or rewrites their data in place. Decoding pairs an ID field with the data field that
 * follows it and records offsets into the track, so the lookups return views and the rewrite knows
 * which cells to replace. No sector list is stored with the image: find_sector_data and
 * write_sector_data decode the whole track again on each call. Everything relies on a track's data
 * and flag vectors having the same length.
 */
#include "media/disk_image.hpp"

#include <algorithm>

#include "media/disk_crc.hpp"

namespace plena::media {

namespace {

constexpr std::uint8_t sync_mark = 0xA1;
constexpr std::uint8_t id_mark = 0xFE;
constexpr std::uint8_t deleted_mark = 0xF8;

// The flag is needed as well as the value: a plain 0xA1 inside sector data is no sync byte. Both
// vectors must reach past i.
bool is_sync_mark(const DiskTrack& track, std::uint64_t i) {
  return track.data[i] == sync_mark && (track.flags[i] & cell_mark) != 0;
}

// High byte first: cells 0x12, 0x34 give 0x1234. The caller makes sure that at + 1 is inside the
// track.
std::uint16_t stored_crc(const DiskTrack& track, std::uint64_t at) {
  return static_cast<std::uint16_t>(track.data[at] << 8 | track.data[at + 1]);
}

// Finds the data field of the ID that ends before `from`; gives where the scan for the next
// ID resumes.
std::uint64_t decode_data_field(const DiskTrack& track, std::uint64_t from, DecodedSector& sector) {
  const std::uint64_t length = track.data.size();
  bool in_run = false;
  std::uint64_t run_start = 0;
  for (std::uint64_t k = from; k < length; ++k) {
    const bool mark_flag = (track.flags[k] & cell_mark) != 0;
    if (is_sync_mark(track, k)) {
      if (!in_run) {
        run_start = k;
      }
      in_run = true;
      continue;
    }
    // A mark value counts after a sync run (MFM) or when its own cell is flagged (FM); any other
    // byte here is gap.
    if (!in_run && !mark_flag) {
      continue;
    }
    // Returning here leaves has_data false: this ID has no data field of its own.
    if (track.data[k] == id_mark) {
      // The next ID came first: resume at its sync run so it is found again.
      return in_run && !mark_flag ? run_start : k;
    }
    // The mask accepts 0xF8 to 0xFB as data marks; of these, 0xF8 alone means deleted data.
    if ((track.data[k] & 0xFC) != deleted_mark) {
      in_run = false;
      continue;
    }
    const bool data_mfm = in_run && !mark_flag;
    const std::uint64_t size = sector_size(sector.size_code);
    const std::uint64_t available = length - (k + 1);
    sector.has_data = true;
    sector.deleted = track.data[k] == deleted_mark;
    sector.data_offset = k + 1;
    // The field is cut at the end of the track and does not wrap round to its start.
    sector.data_length = std::min(available, size);
    // The two CRC cells must fit as well: with 513 cells left, a 512-byte sector is complete in
    // length but still counts as a CRC error.
    if (available < size + 2) {
      sector.data_crc_error = true;
    } else {
      // The CRC covers the mark byte at k and the data, hence size + 1; in MFM the starting value
      // already accounts for the sync bytes before the mark.
      const std::uint16_t crc =
          crc16_update(data_mfm ? crc16_after_mfm_sync : crc16_preset, std::span(track.data).subspan(k, size + 1));
      sector.data_crc_error = crc != stored_crc(track, k + size + 1);
      const std::uint8_t gap = data_mfm ? 0x4E : 0xFF;
      // One mark, size data bytes and two CRC bytes lie between k and the gap.
      std::uint64_t g = k + size + 3;
      while (g < length && track.data[g] == gap) {
        ++g;
      }
      sector.gap_length = g - (k + size + 3);
    }
    // Only the first and last weak offsets are kept, so cells between them may be steady.
    for (std::uint64_t j = 0; j < sector.data_length; ++j) {
      if ((track.flags[sector.data_offset + j] & cell_weak) != 0) {
        if (!sector.has_weak) {
          sector.first_weak = j;
        }
        sector.has_weak = true;
        sector.last_weak = j;
      }
    }
    // Resumes after mark, data and CRC, so sector data that looks like an ID is not decoded: a
    // mark at 100 with 512 bytes gives 615.
    return std::min(length, k + 3 + sector.data_length);
  }
  return length;
}

}  // namespace

DiskImage::DiskImage(std::uint32_t sides_, std::uint32_t cylinders_, std::uint32_t track_length)
    : sides(sides_), cylinders(cylinders_) {
  // Widened before multiplying so that the track count cannot overflow 32 bits.
  tracks.resize(std::uint64_t{sides_} * cylinders_);
  for (DiskTrack& track : tracks) {
    track.data.assign(track_length, 0);
    track.flags.assign(track_length, 0);
  }
}

std::vector<DecodedSector> decode_track_sectors(const DiskTrack& track) {
  std::vector<DecodedSector> sectors;
  const std::uint64_t length = track.data.size();
  if (track.flags.size() != length || length == 0) {
    return sectors;
  }
  bool prev_a1 = false;
  std::uint64_t i = 0;
  while (i < length) {
    if (is_sync_mark(track, i)) {
      prev_a1 = true;
      ++i;
      continue;
    }
    const bool mark_flag = (track.flags[i] & cell_mark) != 0;
    // i + 6 is the last CRC cell of the ID, so an ID cut by the end of the track is ignored.
    if (!((mark_flag || prev_a1) && i + 6 < length && track.data[i] == id_mark)) {
      prev_a1 = false;
      ++i;
      continue;
    }
    DecodedSector sector;
    sector.id_mfm = prev_a1 && !mark_flag;
    sector.cylinder = track.data[i + 1];
    sector.head = track.data[i + 2];
    sector.sector = track.data[i + 3];
    sector.size_code = track.data[i + 4];
    // Covers the mark and C, H, R, N. A wrong CRC is recorded, but the sector is still listed.
    const std::uint16_t crc =
        crc16_update(sector.id_mfm ? crc16_after_mfm_sync : crc16_preset, std::span(track.data).subspan(i, 5));
    sector.id_crc_error = crc != stored_crc(track, i + 5);
    const std::uint64_t resume = decode_data_field(track, i + 7, sector);
    sectors.push_back(sector);
    // Cleared because resume may point at a sync run, which has to set it again for the next ID.
    prev_a1 = false;
    i = std::max(i + 1, resume);
  }
  return sectors;
}

// The sector must come from decoding this same track, since its offsets are used as they stand.
// The data mark stays, so a deleted sector remains deleted, and bytes beyond the sector's size are
// ignored.
bool DiskTrack::rewrite_sector(const DecodedSector& sector, std::span<const std::uint8_t> bytes) {
  const std::uint64_t size = sector_size(sector.size_code);
  const std::uint64_t length = data.size();
  if (!sector.has_data || sector.data_length != size || sector.data_offset == 0 || flags.size() != length ||
      sector.data_offset + size + 2 > length) {
    return false;
  }
  for (std::uint64_t i = 0; i < size; ++i) {
    data[sector.data_offset + i] = i < bytes.size() ? bytes[i] : 0;
    // Written cells stop being weak.
    flags[sector.data_offset + i] = 0;
  }
  // Starts one cell before the data to take in the mark, which is why an offset of 0 is refused
  // above.
  const std::uint16_t crc = crc16_update(sector.id_mfm ? crc16_after_mfm_sync : crc16_preset,
                                         std::span(data).subspan(sector.data_offset - 1, size + 1));
  data[sector.data_offset + size] = static_cast<std::uint8_t>(crc >> 8);
  data[sector.data_offset + size + 1] = static_cast<std::uint8_t>(crc);
  modified = true;
  return true;
}

namespace {

// Takes the first match in track order when ids repeat, whatever its CRC flags say. The pointer is
// into the given list.
const DecodedSector* first_sector(std::span<const DecodedSector> sectors, std::uint8_t sector_id,
                                  std::uint64_t length) {
  for (const DecodedSector& sector : sectors) {
    if (sector.sector == sector_id && sector.has_data && sector.data_length == length) {
      return &sector;
    }
  }
  return nullptr;
}

std::optional<DecodedSector> find_sector(const DiskImage& image, std::uint64_t track_index, std::uint8_t sector_id,
                                         std::uint64_t length) {
  if (track_index >= image.tracks.size()) {
    return std::nullopt;
  }
  const std::vector<DecodedSector> sectors = decode_track_sectors(image.tracks[track_index]);
  const DecodedSector* found = first_sector(sectors, sector_id, length);
  // Copied out because the decoded list ends with this call.
  return found ? std::optional<DecodedSector>(*found) : std::nullopt;
}

}  // namespace

std::optional<std::span<const std::uint8_t>> find_sector_data(const DiskImage& image, std::uint64_t track_index,
                                                              std::uint8_t sector_id, std::uint64_t length) {
  const auto sector = find_sector(image, track_index, sector_id, length);
  if (!sector) {
    return std::nullopt;
  }
  // The span stays valid while the track's data vector is neither resized nor replaced.
  return std::span<const std::uint8_t>(image.tracks[track_index].data).subspan(sector->data_offset, length);
}

std::optional<std::span<const std::uint8_t>> sector_data(const DiskTrack& track, std::span<const DecodedSector> sectors,
                                                         std::uint8_t sector_id, std::uint64_t length) {
  const DecodedSector* found = first_sector(sectors, sector_id, length);
  if (found == nullptr) {
    return std::nullopt;
  }
  return std::span<const std::uint8_t>(track.data).subspan(found->data_offset, length);
}

bool write_sector_data(DiskImage& image, std::uint64_t track_index, std::uint8_t sector_id, std::uint64_t length,
                       std::span<const std::uint8_t> bytes) {
  const auto sector = find_sector(image, track_index, sector_id, length);
  // A length that differs from the size the ID declares finds a cut sector at best, and
  // rewrite_sector refuses it.
  return sector && image.tracks[track_index].rewrite_sector(*sector, bytes);
}

std::uint32_t cylinders_in_use(const DiskImage& image) {
  if (image.sides == 0) {
    return 0;
  }
  for (std::uint64_t t = image.tracks.size(); t > 0; --t) {
    if (!decode_track_sectors(image.tracks[t - 1]).empty()) {
      // With two sides and index 79 as the last track holding a sector, 79 / 2 + 1 gives 40
      // cylinders.
      return static_cast<std::uint32_t>((t - 1) / image.sides + 1);
    }
  }
  return 0;
}

}  // namespace plena::media
