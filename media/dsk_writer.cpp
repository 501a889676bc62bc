/*
 * Turns a disk image, or the description of a blank format, into the bytes of an extended DSK
 * file: a 256-byte header with one size byte per track, then the track blocks in the same order.
 * When writing an image, an unmodified track is taken from the original file if that file lists
 * it, and the other tracks are rebuilt from their decoded sectors. A new disk gets tracks of equal
 * size, with the boot data in the first. Each block is a multiple of 256 bytes, because the header
 * records sizes in that unit.
 */
#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>

#include <fmt/format.h>

#include "media/disk_messages.hpp"
#include "media/dsk.hpp"

namespace plena::media {

namespace {

constexpr std::string_view disk_signature = "EXTENDED CPC DSK File\r\nDisk-Info\r\n";
constexpr std::string_view creator = "Plenumbra";
constexpr std::string_view track_signature = "Track-Info\r\n";
// The header has one byte per track for the size in units of 256, so 255 * 256 = 65280 is the most
// it can record.
constexpr std::uint64_t largest_block = 65280;

std::unexpected<FormatError> fail(std::int32_t code, std::string message) {
  return std::unexpected(FormatError{code, std::move(message)});
}

// No bounds check and no terminator: out must already hold at + text.size() bytes.
void put_text(std::vector<std::uint8_t>& out, std::uint64_t at, std::string_view text) {
  std::memcpy(out.data() + at, text.data(), text.size());
}

std::vector<std::uint8_t> disk_header(std::uint32_t sides, std::uint32_t cylinders) {
  std::vector<std::uint8_t> out(256, 0);
  put_text(out, 0, disk_signature);
  // The signature is 34 bytes long and ends right at 0x22, which leaves the creator 14 bytes
  // before the cylinder count at 0x30.
  put_text(out, 0x22, creator);
  out[0x30] = static_cast<std::uint8_t>(cylinders);
  out[0x31] = static_cast<std::uint8_t>(sides);
  return out;
}

// 4608 stays 4608, 4609 becomes 4864 and zero stays zero.
std::uint64_t round_up_256(std::uint64_t size) { return (size + 255) & ~std::uint64_t{255}; }

// The block as the disk file stores it; a standard file's entries get the actual lengths
// the extended form needs.
std::vector<std::uint8_t> stored_block(std::span<const std::uint8_t> file, const DskTrackEntry& entry, bool extended) {
  // Filled with zeros first, so a block that the end of the file cuts short comes out padded to
  // its full size.
  std::vector<std::uint8_t> block(round_up_256(entry.block_size), 0);
  const std::uint64_t available =
      entry.info_offset < file.size() ? std::min(entry.block_size, file.size() - entry.info_offset) : 0;
  std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(entry.info_offset), available, block.begin());
  if (!extended) {
    for (std::uint64_t i = 0; i < entry.sectors.size(); ++i) {
      // Sector entries start at 0x18 and take 8 bytes each, with the length in bytes 6 and 7, low
      // byte first: for i = 2 that is 24 + 16 + 6 = 46.
      const std::uint64_t at = 0x18 + i * 8 + 6;
      if (at + 2 <= block.size()) {
        block[at] = static_cast<std::uint8_t>(entry.sectors[i].stored_length);
        block[at + 1] = static_cast<std::uint8_t>(entry.sectors[i].stored_length >> 8);
      }
    }
  }
  return block;
}

std::expected<std::vector<std::uint8_t>, FormatError> decoded_block(const DiskImage& image, std::uint64_t t) {
  const DiskTrack& track = image.tracks[t];
  const std::vector<DecodedSector> sectors = decode_track_sectors(track);
  std::vector<std::uint8_t> block;
  if (sectors.empty()) {
    // An empty block is a result and not a failure: write_dsk records size 0 for the track and
    // appends nothing.
    return block;
  }
  const std::uint64_t count = sectors.size();
  // The count has to fit the single byte at 0x15.
  if (count > 255) {
    return fail(format_unsupported, fmt::format(msg::dsk_too_many_sectors, t));
  }
  // The entries follow 24 bytes of track fields: 29 sectors fill 256 bytes exactly, while 30 need
  // 264 and get 512.
  const std::uint64_t info_size = count < 30 ? 256 : ((count * 8 + 24) & 0xF00) + 256;
  block.assign(info_size, 0);
  put_text(block, 0, track_signature);
  const DecodedSector& first = sectors.front();
  block[0x10] = static_cast<std::uint8_t>(t / image.sides);
  block[0x11] = static_cast<std::uint8_t>(t % image.sides);
  block[0x13] = first.id_mfm ? 2 : 1;
  block[0x14] = first.size_code;
  block[0x15] = static_cast<std::uint8_t>(count);
  block[0x16] =
      static_cast<std::uint8_t>(first.gap_length == 0 ? 0x4E : std::min<std::uint64_t>(first.gap_length, 255));
  block[0x17] = 0xE5;
  for (std::uint64_t i = 0; i < count; ++i) {
    const DecodedSector& s = sectors[i];
    const std::uint64_t before = block.size();
    if (s.has_data) {
      const auto data = std::span(track.data).subspan(s.data_offset, s.data_length);
      block.insert(block.end(), data.begin(), data.end());
      // A second copy that differs where the cells are weak tells the reader which they are.
      if (s.has_weak && s.data_length == sector_size(s.size_code)) {
        for (std::uint64_t j = 0; j < s.data_length; ++j) {
          // Both ends of the weak range are included; bytes outside it repeat unchanged, so the
          // two copies differ only where the data is weak.
          const bool weak = j >= s.first_weak && j <= s.last_weak;
          block.push_back(weak ? static_cast<std::uint8_t>(~data[j]) : data[j]);
        }
      }
    }
    std::uint8_t st1 = s.has_data ? 0 : 0x01;
    std::uint8_t st2 = s.has_data ? 0 : 0x01;
    // A bad ID sets the bit in st1 alone; bad data under a good ID sets it in both bytes, which
    // keeps the two cases apart.
    if (s.id_crc_error || s.data_crc_error) {
      st1 |= 0x20;
    }
    if (s.data_crc_error && !s.id_crc_error) {
      st2 |= 0x20;
    }
    if (s.deleted) {
      st2 |= 0x40;
    }
    // Covers both copies of a weak sector: 512 bytes doubled give 1024, stored as 0x00, 0x04. A
    // length too big for 16 bits also puts the block over largest_block, which write_dsk refuses.
    const std::uint64_t length = block.size() - before;
    // Taken only after the inserts, since they can move the vector's storage.
    std::uint8_t* e = block.data() + 0x18 + i * 8;
    e[0] = s.cylinder;
    e[1] = s.head;
    e[2] = s.sector;
    e[3] = s.size_code;
    e[4] = st1;
    e[5] = st2;
    e[6] = static_cast<std::uint8_t>(length);
    e[7] = static_cast<std::uint8_t>(length >> 8);
  }
  block.resize(round_up_256(block.size()), 0);
  return block;
}

}  // namespace

DiskWriteResult write_dsk(const DiskImage& image, std::span<const std::uint8_t> disk_file) {
  // At most 2 * 85 = 170 tracks, so the size table at 0x34 ends before 0xDE, inside the header.
  // The side count is also a divisor in decoded_block and must not be zero.
  if (image.sides < 1 || image.sides > 2 || image.cylinders >= 86 ||
      image.tracks.size() != std::uint64_t{image.sides} * image.cylinders) {
    return fail(format_unsupported, std::string(msg::dsk_write_geometry));
  }
  std::map<std::uint64_t, DskTrackEntry> stored;
  bool stored_extended = false;
  // Track t is cylinder t / sides, side t % sides, so stored blocks match by index only when the
  // side counts agree. With no usable original, the map stays empty and each track is rebuilt.
  if (const auto header = read_dsk_header(disk_file); header && header->sides == image.sides) {
    std::uint32_t cylinders = header->cylinders;
    std::uint32_t longest = 0;
    if (auto list = read_dsk_track_list(disk_file, header->extended, header->sides, cylinders, longest, {})) {
      stored_extended = header->extended;
      for (DskTrackEntry& entry : *list) {
        const std::uint64_t index = entry.track_index;
        stored.emplace(index, std::move(entry));
      }
    }
  }
  std::vector<std::uint8_t> out = disk_header(image.sides, image.cylinders);
  for (std::uint64_t t = 0; t < image.tracks.size(); ++t) {
    std::vector<std::uint8_t> block;
    const auto found = stored.find(t);
    // The stored bytes keep details a rebuild would replace, such as the filler byte, which
    // decoded_block sets to 0xE5.
    if (found != stored.end() && !image.tracks[t].modified) {
      block = stored_block(disk_file, found->second, stored_extended);
    } else {
      auto decoded = decoded_block(image, t);
      if (!decoded) {
        return std::unexpected(decoded.error());
      }
      block = std::move(*decoded);
    }
    if (block.size() > largest_block) {
      return fail(format_unsupported, fmt::format(msg::dsk_block_too_long, t));
    }
    // The division is exact, as both sources round up to 256: a block of 4864 bytes is recorded as
    // 19.
    out[0x34 + t] = static_cast<std::uint8_t>(block.size() / 256);
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

DiskWriteResult new_formatted_disk(const NewDiskFormat& f) {
  // The shift is capped because it runs before size_code is checked; codes above 8 are refused
  // below.
  const std::uint64_t size = std::uint64_t{128} << std::min<std::uint8_t>(f.size_code, 9);
  // Adds the 256-byte track header and rounds up: 9 sectors of 512 give 4608 + 511 = 5119, cut
  // down to 4864.
  const std::uint64_t block_size = (f.sectors_per_track * size + 511) & ~std::uint64_t{255};
  // 29 sectors are the most whose entries fit a 256-byte track header, and the sum with
  // first_sector keeps the last sector number within a byte: 193 + 9 = 202 passes, and the last is
  // 201.
  if (f.sides < 1 || f.sides > 2 || f.cylinders < 1 || f.cylinders > 85 || f.sectors_per_track < 1 ||
      f.sectors_per_track > 29 || f.size_code > 8 || block_size > largest_block || f.boot_data.size() > size ||
      std::uint64_t{f.first_sector} + f.sectors_per_track > 256) {
    return fail(format_unsupported, std::string(msg::dsk_new_format));
  }
  std::vector<std::uint8_t> out = disk_header(f.sides, f.cylinders);
  const std::uint64_t tracks = std::uint64_t{f.sides} * f.cylinders;
  for (std::uint64_t t = 0; t < tracks; ++t) {
    out[0x34 + t] = static_cast<std::uint8_t>(block_size / 256);
  }
  for (std::uint64_t t = 0; t < tracks; ++t) {
    std::vector<std::uint8_t> block(block_size, 0);
    put_text(block, 0, track_signature);
    block[0x10] = static_cast<std::uint8_t>(t / f.sides);
    block[0x11] = static_cast<std::uint8_t>(t % f.sides);
    block[0x13] = 2;
    block[0x14] = f.size_code;
    block[0x15] = f.sectors_per_track;
    block[0x16] = f.gap3;
    block[0x17] = f.filler;
    for (std::uint64_t j = 0; j < f.sectors_per_track; ++j) {
      std::uint8_t* e = block.data() + 0x18 + j * 8;
      e[0] = block[0x10];
      e[1] = block[0x11];
      e[2] = static_cast<std::uint8_t>(f.first_sector + j);
      e[3] = f.size_code;
      e[6] = static_cast<std::uint8_t>(size);
      e[7] = static_cast<std::uint8_t>(size >> 8);
    }
    // Only the sectors get the filler; the rounding stays zero, as with one 128-byte sector, which
    // leaves 128 zero bytes at the end.
    std::fill_n(block.begin() + 256, f.sectors_per_track * size, f.filler);
    // Boot data shorter than the first sector leaves the filler after it.
    if (t == 0) {
      std::copy(f.boot_data.begin(), f.boot_data.end(), block.begin() + 256);
    }
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

}  // namespace plena::media
