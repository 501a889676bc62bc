/*
 * Converts between SCL archives, which hold only catalogue entries and file contents, and TR-DOS
 * disk images. The reader lays the files end to end from track 1, which yields the start positions
 * the archive leaves out, and then fills in the system sector. The writer collects the entries
 * first and the file sectors after them, following each file's start position, and closes with a
 * byte sum. A disk that passes through an archive therefore comes back with its files packed
 * together.
 */
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "media/disk_messages.hpp"
#include "media/trdos.hpp"

namespace plena::media {

namespace {

constexpr std::string_view scl_signature = "SINCLAIR";
constexpr std::uint64_t entry_size = 16;
constexpr std::uint64_t scl_entry_size = 14;  // an entry without its first sector and track
constexpr std::uint64_t max_files = 128;

std::unexpected<FormatError> fail(std::int32_t code, std::string message) {
  return std::unexpected(FormatError{code, std::move(message)});
}

}  // namespace

DiskReadResult read_scl(std::span<const std::uint8_t> file, const DiskReadOptions&) {
  // Requiring more than the signature makes sure that the count byte behind it exists.
  if (file.size() <= scl_signature.size() ||
      std::memcmp(file.data(), scl_signature.data(), scl_signature.size()) != 0) {
    return fail(format_invalid, std::string(msg::scl_no_signature));
  }
  const std::uint64_t count = file[8];
  if (count == 0 || count > max_files) {
    return fail(format_invalid, fmt::format(msg::scl_file_count, count));
  }
  const std::uint64_t directory_end = 9 + scl_entry_size * count;
  if (file.size() < directory_end) {
    return fail(format_truncated, std::string(msg::scl_no_directory));
  }
  // The dump starts as track 0 alone. Its 128 entries of 16 bytes end at 0x800, just where the
  // system sector begins.
  std::vector<std::uint8_t> dump(trdos_track_size, 0);
  std::uint64_t sectors = 0;
  std::uint8_t deleted = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint8_t* source = file.data() + 9 + scl_entry_size * i;
    std::uint8_t* entry = dump.data() + entry_size * i;
    std::memcpy(entry, source, scl_entry_size);
    // The start is the running total before this file is added, with tracks counted from 1 because
    // track 0 holds the catalogue. After a first file of 20 sectors, the second starts at sector 4
    // of track 2.
    entry[14] = static_cast<std::uint8_t>(sectors % 16);
    entry[15] = static_cast<std::uint8_t>(sectors / 16 + 1);
    sectors += source[13];
    // Checked after each file, so the free sector count computed below cannot go negative.
    if (sectors > trdos_free_sectors) {
      return fail(format_unsupported, std::string(msg::scl_too_big));
    }
    // A first name byte of 1 marks a deleted file, which keeps its entry and its sectors.
    deleted += source[0] == 1 ? 1 : 0;
  }
  const std::vector<std::uint8_t> blank = new_trdos_disk();
  std::uint8_t* sys = dump.data() + 0x800;
  // The fields not set below come from a blank disk. Those set are the first free sector and
  // track, the file count, the free sectors with the low byte first, and the deleted files.
  std::copy_n(blank.begin() + 0x800, trdos_sector_size, sys);
  sys[0xE1] = static_cast<std::uint8_t>(sectors % 16);
  sys[0xE2] = static_cast<std::uint8_t>(sectors / 16 + 1);
  sys[0xE4] = static_cast<std::uint8_t>(count);
  sys[0xE5] = static_cast<std::uint8_t>(trdos_free_sectors - sectors);
  sys[0xE6] = static_cast<std::uint8_t>((trdos_free_sectors - sectors) >> 8);
  sys[0xF4] = deleted;
  // The directory says how many sectors follow; an archive without them is a cut copy
  // whose files would load as zeros.
  const std::uint64_t wanted = sectors * trdos_sector_size;
  if (file.size() - directory_end < wanted) {
    return fail(format_truncated, fmt::format(msg::scl_files_cut, wanted - (file.size() - directory_end)));
  }
  const std::uint64_t held = wanted;
  dump.insert(dump.end(), file.begin() + static_cast<std::ptrdiff_t>(directory_end),
              file.begin() + static_cast<std::ptrdiff_t>(directory_end + held));
  dump.resize(trdos_track_size + wanted, 0);
  return build_disk_image(2, 80, dump, trdos_geometry);
}

DiskWriteResult write_scl(const DiskImage& image, std::span<const std::uint8_t>) {
  // Files run track after track: each track is decoded once for all its sectors.
  std::uint64_t decoded_track = ~std::uint64_t{0};
  std::vector<DecodedSector> decoded;
  const auto find = [&](std::uint64_t t, std::uint8_t id) -> std::optional<std::span<const std::uint8_t>> {
    // A file entry can name any track up to 255, so one beyond the image has to come back as no
    // data.
    if (t >= image.tracks.size()) {
      return std::nullopt;
    }
    if (t != decoded_track) {
      decoded = decode_track_sectors(image.tracks[t]);
      decoded_track = t;
    }
    return sector_data(image.tracks[t], decoded, id, trdos_sector_size);
  };
  const auto sys = find(0, 9);
  // These values identify a TR-DOS system sector. The limit on the count also keeps the catalogue
  // reads below within sectors 1 to 8.
  if (!sys || (*sys)[0] != 0 || (*sys)[0xE3] < 0x16 || (*sys)[0xE3] > 0x19 || (*sys)[0xE7] != 0x10 ||
      (*sys)[0xE4] > max_files) {
    return fail(format_unsupported, std::string(msg::scl_not_trdos));
  }
  const std::uint64_t count = (*sys)[0xE4];
  std::vector<std::uint8_t> out(scl_signature.begin(), scl_signature.end());
  out.push_back(static_cast<std::uint8_t>(count));
  std::vector<std::array<std::uint8_t, entry_size>> entries;
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto sector = find(0, static_cast<std::uint8_t>(i / 16 + 1));
    if (!sector) {
      return fail(format_unsupported, std::string(msg::scl_directory_sector));
    }
    std::array<std::uint8_t, entry_size> entry{};
    std::copy_n(sector->begin() + static_cast<std::ptrdiff_t>(entry_size * (i % 16)), entry_size, entry.begin());
    out.insert(out.end(), entry.begin(), entry.begin() + scl_entry_size);
    // The archive gets 14 bytes of the entry, but all 16 are kept here because the last two say
    // where the file starts.
    entries.push_back(entry);
  }
  // A second pass is needed because the archive holds all its entries before the first file.
  for (const auto& entry : entries) {
    std::uint64_t e = entry[14];
    std::uint64_t t = entry[15];
    for (std::uint64_t k = 0; k < entry[13]; ++k) {
      // The sector may have reached 16, which moves on to the next track. Four sectors from sector
      // 14 of track 5 read as numbers 15 and 16 there, then 1 and 2 of track 6.
      t += e / 16;
      const auto id = static_cast<std::uint8_t>(e % 16 + 1);
      e = e % 16 + 1;
      const auto data = find(t, id);
      if (!data) {
        return fail(format_unsupported, fmt::format(msg::scl_file_sector, id, t));
      }
      out.insert(out.end(), data->begin(), data->end());
    }
  }
  // The sum covers everything so far, signature included, and must be complete before its own four
  // bytes are added.
  std::uint32_t sum = 0;
  for (std::uint8_t byte : out) {
    sum += byte;
  }
  for (int i = 0; i < 4; ++i) {
    out.push_back(static_cast<std::uint8_t>(sum >> (8 * i)));
  }
  return out;
}

}  // namespace plena::media
