/*
 * Turns a standard or extended .dsk file into raw tracks in two passes. The first checks the
 * header and lists the stored tracks with their offsets and sectors, estimating the raw cells the
 * longest one needs. The second picks a track length from that estimate and lays down the gaps, ID
 * fields and data of each listed track. The list pass also settles a track's layout kind and any
 * smaller gap3, which the second pass obeys. Reads of sector data are clamped to the file, because
 * special layouts may take more bytes than an entry stores.
 */
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include <fmt/format.h>

#include "media/disk_messages.hpp"
#include "media/dsk.hpp"
#include "media/track_writer.hpp"
#include "sdk/bytes.hpp"

namespace plena::media {

namespace {

// The position is compared before the subtraction, which would otherwise wrap for one past the
// end.
bool starts_with(std::span<const std::uint8_t> bytes, std::uint64_t at, std::string_view text) {
  return at <= bytes.size() && bytes.size() - at >= text.size() &&
         std::memcmp(bytes.data() + at, text.data(), text.size()) == 0;
}

// The result converts to any std::expected whose error is a FormatError, so functions with
// different value types share it.
std::unexpected<FormatError> fail(std::int32_t code, std::string message) {
  return std::unexpected(FormatError{code, std::move(message)});
}

// Where a block's sector data starts: the Track-Info grows past 256 bytes from 30 sectors on.
std::uint64_t sector_data_start(std::uint64_t count) { return count < 30 ? 0x100 : ((count * 8 + 24) & 0xF00) + 0x100; }

// Guesses a kind from the first entry and then tests it against the others; a mismatch drops it to
// 0. Kind 1 is the exception: it rests on the first two entries alone.
std::uint8_t layout_kind(const std::vector<DskSectorEntry>& entries, std::uint64_t track) {
  if (entries.empty()) {
    return 0;
  }
  const DskSectorEntry& e0 = entries[0];
  // This is the track index, not the cylinder: on a two-sided disk 38 is cylinder 19, head 0.
  const bool track38_pattern = e0.n == 2 && track == 38;
  std::uint8_t kind = track38_pattern ? 4 : 0;
  if ((e0.c == 0 && e0.h == 0 && e0.r == 0) || (e0.c == 1 && e0.h == 1 && e0.r == 1)) {
    kind = e0.n == e0.c ? 3 : kind;
  }
  if (e0.n == 6) {
    kind = 1;
  }
  // If the first entry is 1, 1, 1, 1, the one at j = 2 must be 3, 3, 3, 3. The cast makes the
  // count wrap at 256.
  const auto counts_up = [&](const DskSectorEntry& e, std::uint64_t j) {
    const auto v = static_cast<std::uint8_t>(e0.c + j);
    return e.c == v && e.h == v && e.r == v && e.n == v;
  };
  if (entries.size() > 1) {
    const DskSectorEntry& e1 = entries[1];
    if (kind == 3) {
      kind = counts_up(e1, 1) ? 3 : 0;
    } else if (kind == 1) {
      // A second sector of size 2 turns the guess into kind 2, which the loop below then checks
      // further.
      kind = e1.n == 2 ? 2 : 1;
    } else if (kind == 4) {
      kind = e1.n == 1 ? 4 : 0;
    }
  }
  for (std::uint64_t j = 2; j < entries.size() && kind != 0 && kind != 1; ++j) {
    const DskSectorEntry& e = entries[j];
    if (kind == 3 && !counts_up(e, j)) {
      // Index 10 is the tenth small sector after the large one; an entry at 11 makes the track
      // plain.
      kind = 0;
    } else if (kind == 2 && !(j <= 10 && e.n == 2)) {
      kind = 0;
    } else if (kind == 4 && e.n != (j % 2 == 0 ? 2 : 1)) {
      kind = 0;
    }
  }
  return kind;
}

// The first sector's size code decides the gaps of the whole track, whatever sizes follow.
const TrackLayout& track_layout(bool mfm, std::uint8_t first_size_code) {
  const bool large = first_size_code >= 6;
  if (mfm) {
    return large ? mfm_large_layout : mfm_layout;
  }
  return large ? fm_large_layout : fm_layout;
}

// The raw cells the track needs with its own gaps, and a smaller gap3 where that makes a
// plain track fit a revolution.
std::uint64_t estimate_track(DskTrackEntry& entry, const DiskReadOptions& options) {
  const TrackLayout& layout = track_layout(entry.mfm, entry.first_size_code);
  const bool large = entry.first_size_code >= 6;
  const std::int64_t g = layout.gap3;
  std::int64_t h = entry.mfm ? (large ? 22 : 56) : (large ? 11 : 29);
  if (options.index_marks) {
    h += entry.mfm ? (large ? 32 : 96) : (large ? 15 : 47);
  }
  for (const DskSectorEntry& s : entry.sectors) {
    // Adds gap3, the fixed cells of the sector's fields, and the smaller of declared and stored
    // size.
    h += g + (entry.mfm ? 62 : 33) + static_cast<std::int64_t>(std::min(sector_size(s.n), s.stored_length));
  }
  const std::int64_t nominal = entry.mfm ? 6250 : 3125;
  const auto d = static_cast<std::int64_t>(entry.sectors.size());
  // The last test makes sure that at least 8 cells of gap3 per sector remain. Ten MFM sectors of
  // 512 bytes with a gap3 of 78 and no index mark need 56 + 10 x (78 + 62 + 512) = 6576 cells, so
  // gap3 becomes (780 + 6250 - 6576) / 10 = 45. Dividing rounds down, which keeps the track within
  // the revolution.
  if (d >= 1 && h > nominal && entry.layout_kind == 0 && nominal - 8 * d >= h - g * d) {
    entry.gap3_override = static_cast<std::uint16_t>((g * d + nominal - h) / d);
  }
  // back() is valid because kind 1 is given only to a track with sectors.
  if (entry.layout_kind == 1 && entry.sectors.back().stored_length > 6144) {
    return 6500;
  }
  if (entry.gap3_override || entry.layout_kind != 0) {
    return 6250;
  }
  return static_cast<std::uint64_t>(h);
}

}  // namespace

// The size test comes first, so the fixed offsets read below are inside the file. Eight characters
// of the signature are enough to tell the two forms apart.
std::expected<DskHeader, FormatError> read_dsk_header(std::span<const std::uint8_t> file) {
  if (file.size() < 256) {
    return fail(format_truncated, std::string(msg::dsk_no_header));
  }
  DskHeader header;
  if (starts_with(file, 0, "MV - CPC")) {
    header.extended = false;
  } else if (starts_with(file, 0, "EXTENDED")) {
    header.extended = true;
  } else {
    return fail(format_invalid, std::string(msg::dsk_no_signature));
  }
  header.cylinders = file[0x30];
  header.sides = file[0x31];
  if (header.sides < 1 || header.sides > 2 || header.cylinders < 1 || header.cylinders > 85) {
    return fail(format_invalid, fmt::format(msg::dsk_bad_geometry, header.sides, header.cylinders));
  }
  return header;
}

// Walks the track blocks in file order, moving on by block size. A track the extended table gives
// as 0 takes no room in the file and gets no entry, but still uses up its index, so the list can
// have holes. The sides and cylinders must have passed read_dsk_header.
std::expected<std::vector<DskTrackEntry>, FormatError> read_dsk_track_list(std::span<const std::uint8_t> file,
                                                                           bool extended, std::uint32_t sides,
                                                                           std::uint32_t& cylinders,
                                                                           std::uint32_t& longest_track,
                                                                           const DiskReadOptions& options) {
  std::vector<DskTrackEntry> list;
  if (sides == 0 || file.size() < 256) {
    return list;
  }
  const std::uint64_t size = file.size();
  const std::uint64_t track_count = std::uint64_t{sides} * cylinders;
  std::uint64_t offset = 256;
  std::uint64_t longest = longest_track;
  for (std::uint64_t t = 0; t < track_count; ++t) {
    if (offset >= size || starts_with(file, offset, "Offset-Info\r\n")) {
      // The file may stop after its last stored track, but not before a track its header
      // says is stored: that is a cut copy, and its tracks would be lost without a word.
      if (offset >= size) {
        for (std::uint64_t later = t; later < track_count; ++later) {
          if (!extended || file[0x34 + later] != 0) {
            return fail(format_truncated, later + 1 == track_count
                                              ? fmt::format(msg::dsk_track_cut, later)
                                              : fmt::format(msg::dsk_tracks_cut, later, track_count - 1));
          }
        }
      }
      // Rounds up to whole cylinders for one or two sides: stopping at t = 5 with two sides gives
      // 2 + 1 = 3.
      cylinders = static_cast<std::uint32_t>(t / sides + t % sides);
      break;
    }
    std::uint64_t block_size = 0;
    if (extended) {
      // At most 2 × 85 tracks, so the table stays inside the 256-byte header.
      block_size = std::uint64_t{file[0x34 + t]} * 256;
      if (block_size == 0) {
        continue;
      }
    } else {
      // The standard form has one block size for the whole disk.
      block_size = sdk::load_u16_le(file.data() + 0x32);
    }
    if (size - offset < 256) {
      return fail(format_truncated, fmt::format(msg::dsk_track_missing_bytes, t));
    }
    const std::span<const std::uint8_t> block = file.subspan(offset);
    if (!starts_with(block, 0, "Track-Info")) {
      return fail(format_invalid, fmt::format(msg::dsk_no_track_info, t));
    }
    const std::uint64_t count = block[0x15];
    // The 256 bytes checked above hold 29 entries (29 x 8 + 24 = 256); a longer list needs the
    // test below.
    const std::uint64_t info_size = count * 8 + 24;
    // A standard block too small for its own sector list would make the next track start
    // inside this one (or, at 0, never move on).
    if (block.size() < info_size || (!extended && (block_size < 256 || block_size < info_size))) {
      return fail(format_truncated, fmt::format(msg::dsk_sector_info_missing, t));
    }
    // The block must name the track its place in the file implies: with two sides, cylinder 3 and
    // head 1 belong at t = 7.
    if (std::uint64_t{block[0x10]} * sides + block[0x11] != t) {
      return fail(format_invalid, fmt::format(msg::dsk_track_out_of_order, t));
    }
    DskTrackEntry entry;
    entry.track_index = t;
    entry.info_offset = offset;
    entry.block_size = block_size;
    entry.data_offset = offset + sector_data_start(count);
    // Mode bytes 0 and 2 count as MFM, any other value as FM.
    entry.mfm = (block[0x13] & 0xFD) == 0;
    // This is N of the first list entry (0x18 + 3), inside the checked 256 bytes even when the
    // list is empty.
    entry.first_size_code = block[0x1B];
    entry.sectors.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
      const std::uint8_t* e = block.data() + 0x18 + i * 8;
      DskSectorEntry sector{e[0], e[1], e[2], e[3], e[4], e[5], 0};
      if (extended) {
        // The stored length may differ from the size N declares; lay_track gives meaning to the
        // difference.
        sector.stored_length = sdk::load_u16_le(e + 6);
      } else if (sector.n > 5) {
        return fail(format_unsupported, fmt::format(msg::dsk_standard_size, t, i));
      } else {
        sector.stored_length = sector_size(sector.n);
      }
      entry.sectors.push_back(sector);
    }
    // Catches a file that ends inside this track's data, which the test at the top of the loop
    // would miss for the last track.
    std::uint64_t stored = 0;
    for (const DskSectorEntry& sector : entry.sectors) stored += sector.stored_length;
    if (entry.data_offset + stored > size) {
      return fail(format_truncated, fmt::format(msg::dsk_sectors_cut, t, entry.data_offset + stored - size));
    }
    // The kind must be known before estimate_track, which uses it and may set gap3_override in the
    // entry, so both come before the move.
    entry.layout_kind = options.special_layouts ? layout_kind(entry.sectors, t) : 0;
    longest = std::max(longest, estimate_track(entry, options));
    list.push_back(std::move(entry));
    offset += block_size;
  }
  longest_track = static_cast<std::uint32_t>(std::min<std::uint64_t>(longest, 0xFFFFFFFF));
  return list;
}

namespace {

// The file's bytes from `at`, at most `count` of them; none outside the file.
std::span<const std::uint8_t> file_bytes(std::span<const std::uint8_t> file, std::int64_t at, std::uint64_t count) {
  if (at < 0 || static_cast<std::uint64_t>(at) >= file.size()) {
    return {};
  }
  const auto start = static_cast<std::uint64_t>(at);
  return file.subspan(start, std::min(count, file.size() - start));
}

// Writes one track from its entry. Throughout, w is the file position of the next sector's data;
// the branches advance it separately from what they put on the track, as the two lengths can
// differ. The track must already have its final length.
void lay_track(std::span<const std::uint8_t> file, const DskTrackEntry& entry, const DiskReadOptions& options,
               DiskTrack& track) {
  TrackLayout layout = track_layout(entry.mfm, entry.first_size_code);
  if (entry.gap3_override) {
    layout.gap3 = *entry.gap3_override;
  }
  const std::uint64_t length = track.data.size();
  TrackWriter writer(track, layout);
  if (options.index_marks) {
    writer.write_index_mark();
  }
  writer.write_gap(layout.gap1);

  // Signed: a first sector of kind 1 stored with 6145 to 6383 bytes steps back.
  std::int64_t w = static_cast<std::int64_t>(entry.data_offset);
  const std::uint8_t kind = entry.layout_kind;
  for (std::uint64_t i = 0; i < entry.sectors.size(); ++i) {
    const DskSectorEntry& s = entry.sectors[i];
    const std::uint64_t size = sector_size(s.n);
    const auto stored = static_cast<std::int64_t>(s.stored_length);
    const bool de = (s.st1 & 0x20) != 0;
    const bool dd = (s.st2 & 0x20) != 0;
    const bool deleted = (s.st2 & 0x40) != 0;
    // Both error bits mean a bad data CRC, so the written one is altered; the first bit without
    // the second puts the error in the ID field instead.
    const std::uint8_t crc_xor = de && dd ? 1 : 0;
    const auto data_field = [&](std::uint64_t field_length) {
      const auto bytes = file_bytes(file, w, field_length);
      const DataFieldResult result = writer.write_data_field(bytes, field_length, deleted, crc_xor, 0);
      // A field that was not written counts as taking no bytes, so the caller has to move w
      // itself.
      return std::pair{result, static_cast<std::int64_t>(result.written ? bytes.size() : 0)};
    };

    if (i == 0 && kind == 2) {
      writer.set_position(8);
    }
    writer.write_id_field(s.c, s.h, s.r, s.n, de && !dd);
    if (i == 0 && kind == 1) {
      // Above 6144 stored bytes the field is 6384 long. With 6200 stored, w goes on by 6384 and
      // back by 184, to the next sector's data, provided the file holds all the bytes read.
      const auto [result, taken] = data_field(stored <= 6144 ? s.stored_length : 6384);
      w += taken + (stored > 6144 ? stored - 6384 : 0);
    } else if (i == 0 && kind == 2) {
      // The large sector gets a mark but no data of its own: the small sectors that follow are
      // laid in the cells it would read. Its stored bytes are skipped.
      writer.write_data_mark(deleted);
      writer.write_gap(layout.gap2);
      w += stored;
    } else if (kind == 4) {
      if (s.n == 1) {
        // The field takes this sector's 256 bytes and the 256 after them, but w advances by 256,
        // so the next sector reads the second half again.
        data_field(512);
        w += 256;
      } else {
        w += data_field(size).second;
      }
    } else if (kind == 3) {
      // Lays 128 bytes whatever N says and skips the rest: 512 stored bytes give 128 + 384.
      const auto [result, taken] = data_field(128);
      w += taken + (stored > 128 ? stored - 128 : 0);
    } else {
      // Kept because w moves past the first copy, while the comparison below counts copies from
      // the start.
      const std::int64_t before = w;
      const auto [result, taken] = data_field(std::min<std::uint64_t>(size, s.stored_length));
      if (!result.written) {
        // Skips the data of a sector that was not written, so that the next one still finds its
        // own.
        w += stored;
        continue;
      }
      w += taken;
      if (s.stored_length <= size) {
        continue;
      }
      const std::uint64_t extra = s.stored_length - size;
      // A remainder means trailing bytes, a whole multiple means repeated copies. For a 512-byte
      // sector, 600 stored bytes leave 88 to lay over the CRC and beyond, while 1536 are three
      // copies.
      if (s.stored_length % size != 0) {
        // Bytes that follow the data on the track (usually the CRC and the gap); a copy
        // longer than the track wraps round it.
        const auto bytes = file_bytes(file, w, extra);
        for (std::uint64_t j = 0; j < bytes.size(); ++j) {
          const std::uint64_t cell = (result.data_offset + size + j) % length;
          track.data[cell] = bytes[j];
          track.flags[cell] = 0;
        }
        w += static_cast<std::int64_t>(extra);
        continue;
      }
      // Repeated dumps of a sector that read differently: the bytes that changed are weak.
      const std::uint64_t copies = s.stored_length / size;
      std::optional<std::uint64_t> first;
      std::uint64_t last = 0;
      for (std::uint64_t copy = 1; copy < copies; ++copy) {
        const auto bytes = file_bytes(file, before + static_cast<std::int64_t>(copy * size), size);
        for (std::uint64_t j = 0; j < bytes.size(); ++j) {
          // The track holds the first copy, which the later ones are compared with.
          if (bytes[j] != track.data[result.data_offset + j]) {
            first = std::min(first.value_or(j), j);
            last = std::max(last, j);
          }
        }
      }
      if (first) {
        // The whole range is flagged, equal bytes included: differences at 10 and 20 make 10 to 20
        // weak.
        for (std::uint64_t j = *first; j <= last; ++j) {
          track.flags[result.data_offset + j] |= cell_weak;
        }
      }
      // The first copy was already counted in taken.
      w += static_cast<std::int64_t>((copies - 1) * size);
    }
  }
  writer.fill_gap_to_end();
}

// Must stay in ascending order: the search takes the first length that fits, and back() serves as
// the limit.
constexpr std::array<std::uint32_t, 6> track_lengths = {3125, 5208, 6250, 6500, 10416, 12500};

}  // namespace

DiskReadResult read_dsk(std::span<const std::uint8_t> file, const DiskReadOptions& options) {
  const auto header = read_dsk_header(file);
  if (!header) {
    return std::unexpected(header.error());
  }
  std::uint32_t cylinders = header->cylinders;
  std::uint32_t longest = 0;
  auto list = read_dsk_track_list(file, header->extended, header->sides, cylinders, longest, options);
  if (!list) {
    return std::unexpected(list.error());
  }
  std::uint32_t length = standard_track_length;
  if (list->empty()) {
    // The list pass lowers cylinders to 0 when the file stops before its first track; the image
    // still gets one blank cylinder.
    cylinders = std::max<std::uint32_t>(cylinders, 1);
  } else if (longest > track_lengths.back()) {
    return fail(format_unsupported, fmt::format(msg::dsk_track_too_long, longest));
  } else {
    // The search cannot fail, as longest is at most the last value here; a need of 5300 cells
    // gives 6250.
    length = *std::find_if(track_lengths.begin(), track_lengths.end(), [&](std::uint32_t l) { return l >= longest; });
  }
  DiskImage image(header->sides, cylinders, length);
  for (const DskTrackEntry& entry : *list) {
    if (entry.track_index >= image.tracks.size()) {
      continue;
    }
    DiskTrack& track = image.tracks[entry.track_index];
    // Only the long-sector tracks need the extra cells of a slower revolution.
    if (length == 6500 && entry.layout_kind != 1) {
      // Both vectors change together, and before lay_track, which takes the track's length from
      // its data.
      track.data.assign(standard_track_length, 0);
      track.flags.assign(standard_track_length, 0);
    }
    lay_track(file, entry, options, track);
    if (std::any_of(track.flags.begin(), track.flags.end(), [](std::uint8_t f) { return (f & cell_weak) != 0; })) {
      image.weak_data = true;
    }
  }
  return image;
}

}  // namespace plena::media
