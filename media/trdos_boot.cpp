/*
 * Adds a one-sector BASIC program named boot to a TR-DOS disk image, so that the disk starts its
 * first BASIC program. It reads the counters in the system sector, finds the program's name in the
 * catalogue, then writes the new program, its catalogue entry and the updated counters, in that
 * order. Sectors are edited as copies and reach the image only through write_sector_data.
 */
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "media/trdos.hpp"

namespace plena::media {

namespace {

constexpr std::array<std::uint8_t, 8> boot_name = {'b', 'o', 'o', 't', ' ', ' ', ' ', ' '};

// BASIC line 1: RANDOMIZE USR 15619: REM : RUN "name" — TR-DOS's entry, then its RUN command.
constexpr std::array<std::uint8_t, 22> boot_line_start = {0x00, 0x01, 0x1C, 0x00, 0xF9, 0xC0, 0x31, 0x35,
                                                          0x36, 0x31, 0x39, 0x0E, 0x00, 0x00, 0x03, 0x3D,
                                                          0x00, 0x3A, 0xEA, 0x3A, 0xF7, 0x22};

std::optional<std::vector<std::uint8_t>> read_sector(const DiskImage& image, std::uint64_t track, std::uint8_t id) {
  const auto data = find_sector_data(image, track, id, trdos_sector_size);
  if (!data) {
    return std::nullopt;
  }
  return std::vector<std::uint8_t>(data->begin(), data->end());
}

// The name of the first BASIC program, or nothing when there is none or one is named boot.
std::optional<std::array<std::uint8_t, 8>> first_basic_program(const DiskImage& image) {
  std::optional<std::array<std::uint8_t, 8>> first;
  for (std::uint8_t id = 1; id <= 8; ++id) {
    const auto sector = read_sector(image, 0, id);
    if (!sector) {
      return std::nullopt;
    }
    for (std::size_t i = 0; i < 16; ++i) {
      const std::uint8_t* entry = sector->data() + i * 16;
      // A zero first byte ends the catalogue, so later entries and sectors are not looked at.
      if (entry[0] == 0) {
        return first;
      }
      // Entries whose first byte is 1 are passed over, so a deleted boot does not count as
      // present.
      if (entry[0] >= 2 && entry[8] == 'B') {
        if (std::equal(boot_name.begin(), boot_name.end(), entry)) {
          return std::nullopt;
        }
        if (!first) {
          first.emplace();
          std::copy_n(entry, 8, first->begin());
        }
      }
    }
  }
  return first;
}

}  // namespace

bool add_trdos_boot_file(DiskImage& image) {
  auto sys = read_sector(image, 0, 9);
  if (!sys || (*sys)[0] != 0 || (*sys)[0xE7] != 0x10) {
    return false;
  }
  const std::uint8_t count = (*sys)[0xE4];
  const std::uint16_t free = static_cast<std::uint16_t>((*sys)[0xE5] | (*sys)[0xE6] << 8);
  // The catalogue has room for 128 entries, 16 in each of sectors 1 to 8. A zero free count would
  // also wrap when 1 is taken off below.
  if (count >= 128 || free == 0) {
    return false;
  }
  const auto name = first_basic_program(image);
  if (!name) {
    return false;
  }
  std::vector<std::uint8_t> program(trdos_sector_size, 0);
  auto at = std::copy(boot_line_start.begin(), boot_line_start.end(), program.begin());
  at = std::copy(name->begin(), name->end(), at);
  // The quote closes the name and 0x0D ends the line. The 18 bytes after the four-byte line
  // header, the 8 of the name and these two make 28, the 0x1C in that header. The last four bytes
  // lie beyond the line.
  for (std::uint8_t byte : {0x22, 0x0D, 0x80, 0xAA, 0x01, 0x00}) {
    *at++ = byte;
  }
  const std::uint8_t f = (*sys)[0xE1];
  const std::uint8_t g = (*sys)[0xE2];
  // f counts sectors from 0 while ids start at 1. The program goes in first, so a failure here
  // leaves the catalogue and counters as they were.
  if (f > 15 || !write_sector_data(image, g, static_cast<std::uint8_t>(f + 1), trdos_sector_size, program)) {
    return false;
  }
  // The new entry goes right after the existing ones: with 17 files it lands in sector 2 at offset
  // 16.
  const auto catalogue_id = static_cast<std::uint8_t>(count / 16 + 1);
  auto catalogue = read_sector(image, 0, catalogue_id);
  if (!catalogue) {
    return false;
  }
  std::uint8_t* entry = catalogue->data() + (count * 16) % 256;
  std::copy(boot_name.begin(), boot_name.end(), entry);
  // Completes the 16-byte entry: type, two little-endian lengths of 32, the whole BASIC line with
  // its header, one sector, then the start sector and track.
  const std::uint8_t rest[] = {'B', 0x20, 0x00, 0x20, 0x00, 1, f, g};
  std::memcpy(entry + 8, rest, sizeof rest);
  if (!write_sector_data(image, 0, catalogue_id, trdos_sector_size, *catalogue)) {
    return false;
  }
  // After sector 15 the first free place moves to sector 0 of the next track.
  const auto next_sector = static_cast<std::uint8_t>((f + 1) % 16);
  (*sys)[0xE4] = static_cast<std::uint8_t>(count + 1);
  (*sys)[0xE5] = static_cast<std::uint8_t>(free - 1);
  (*sys)[0xE6] = static_cast<std::uint8_t>((free - 1) >> 8);
  (*sys)[0xE1] = next_sector;
  (*sys)[0xE2] = static_cast<std::uint8_t>(next_sector == 0 ? g + 1 : g);
  return write_sector_data(image, 0, 9, trdos_sector_size, *sys);
}

}  // namespace plena::media
