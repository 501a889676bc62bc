/*
 * Guesses which file starts a CPC disk. The directory is looked for under each layout in turn, and
 * the first one whose four sectors can all be read is used, even if it then holds no usable entry.
 * Entries that qualify are scored by name, extension, length and an attribute bit, and the highest
 * score gives the result.
 */
#include "media/cpc_boot_program.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace plena::media {

namespace {

constexpr std::size_t sector_bytes = 512;
constexpr std::size_t entry_bytes = 32;

struct Layout {
  std::uint32_t cylinder;
  std::uint8_t first_id;
};

// Data format, system format, IBM format.
constexpr std::array<Layout, 3> layouts{{{0, 0xC1}, {2, 0x41}, {1, 0x01}}};

// Collects four sectors of 512 bytes by id, whatever their order on the track, which makes 2048
// bytes or 64 entries. One sector missing or of another size rejects the layout.
std::optional<std::vector<std::uint8_t>> read_directory(const DiskImage& image, const Layout& layout) {
  if (image.sides == 0 || layout.cylinder >= image.cylinders) return std::nullopt;
  const std::uint64_t index = std::uint64_t{layout.cylinder} * image.sides;
  if (index >= image.tracks.size()) return std::nullopt;
  const DiskTrack& track = image.tracks[index];
  const std::vector<DecodedSector> sectors = decode_track_sectors(track);
  std::vector<std::uint8_t> directory;
  directory.reserve(4 * sector_bytes);
  for (std::uint8_t id = layout.first_id; id < layout.first_id + 4; ++id) {
    const DecodedSector* found = nullptr;
    for (const DecodedSector& sector : sectors) {
      if (sector.sector == id && sector.size_code == 2 && sector.has_data && sector.data_length == sector_bytes) {
        found = &sector;
        break;
      }
    }
    // 64-bit sums: the offset comes from the track's own bytes.
    if (found == nullptr || found->data_offset + sector_bytes > track.data.size()) return std::nullopt;
    const auto start = track.data.begin() + static_cast<std::ptrdiff_t>(found->data_offset);
    directory.insert(directory.end(), start, start + sector_bytes);
  }
  return directory;
}

std::string trimmed(std::span<const std::uint8_t> field) {
  std::string text;
  for (std::uint8_t byte : field) text += static_cast<char>(byte & 0x7F);
  // For an all-blank field the search returns npos, and npos + 1 wraps to 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Accepts only the first extent of a user 0 file that has records and a first block. Characters
// are compared without bit 7, which CP/M uses for attributes.
bool qualifies(std::span<const std::uint8_t> entry) {
  if (entry[0] != 0 || entry[12] != 0 || entry[14] != 0 || entry[15] < 1 || entry[15] > 128 || entry[16] == 0) {
    return false;
  }
  for (std::size_t i = 1; i < 12; ++i) {
    const std::uint8_t c = entry[i] & 0x7F;
    if (c < 0x20 || c == 0x22) return false;
  }
  return (entry[1] & 0x7F) != ' ';
}

// DISC.BAS with 4 records scores 81 - 1 + 128 + 30 = 238, while GAME.BIN with 40 scores 81 - 10 +
// 28 = 99. The attribute bit lowers the start to 33 but does not exclude the file.
int score(std::span<const std::uint8_t> entry) {
  int value = ((entry[10] & 0x80) != 0 ? 33 : 81) - entry[15] / 4;
  std::string name(8, ' ');
  for (std::size_t i = 0; i < 8; ++i) name[i] = static_cast<char>(entry[1 + i] & 0x7F);
  std::string extension(3, ' ');
  for (std::size_t i = 0; i < 3; ++i) extension[i] = static_cast<char>(entry[9 + i] & 0x7F);
  if (name == "DISC    " || name == "DISK    ") {
    value += 128;
  } else if (name[0] == '-') {
    value += 40;
  }
  if (extension == "BIN") {
    value += 28;
  } else if (extension == "BAS") {
    value += 30;
  } else if (extension[0] == ' ') {
    value += 32;
  }
  return value;
}

}  // namespace

CpcBootProgram find_cpc_boot_program(const DiskImage& image) {
  std::optional<std::vector<std::uint8_t>> directory;
  for (const Layout& layout : layouts) {
    directory = read_directory(image, layout);
    if (directory) break;
  }
  CpcBootProgram result;
  if (!directory) return result;
  int best = 0;
  for (std::size_t at = 0; at + entry_bytes <= directory->size(); at += entry_bytes) {
    const std::span<const std::uint8_t> entry(directory->data() + at, entry_bytes);
    if (!qualifies(entry)) continue;
    const int value = score(entry);
    // The first qualifying entry is taken whatever its score; after that only a higher one
    // replaces it, so a tie keeps the earlier entry.
    if (result.no_program || value > best) {
      best = value;
      result.no_program = false;
      result.name = trimmed(entry.subspan(1, 8));
      const std::string extension = trimmed(entry.subspan(9, 3));
      if (!extension.empty()) result.name += "." + extension;
    }
  }
  return result;
}

}  // namespace plena::media
