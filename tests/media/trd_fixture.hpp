#pragma once
// Small TR-DOS disks for the tests: a blank catalogued disk with one file on it.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "media/trdos.hpp"

namespace plena::media::test {

// A blank .trd holding one file from track 1, sector 1 on: its catalogue entry has the name
// (padded with spaces to 8), the type letter and the two parameters of its kind (for a
// BASIC file both lengths, for a CODE file its address and length).
inline std::vector<std::uint8_t> trd_with_file(std::string_view name, char type, std::uint16_t first,
                                               std::uint16_t second, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> disk = new_trdos_disk();
  const std::size_t sectors = (data.size() + 255) / 256;
  std::uint8_t* entry = disk.data();
  for (std::size_t i = 0; i < 8; ++i) entry[i] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : ' ';
  entry[8] = static_cast<std::uint8_t>(type);
  entry[9] = static_cast<std::uint8_t>(first);
  entry[10] = static_cast<std::uint8_t>(first >> 8);
  entry[11] = static_cast<std::uint8_t>(second);
  entry[12] = static_cast<std::uint8_t>(second >> 8);
  entry[13] = static_cast<std::uint8_t>(sectors);
  entry[14] = 0;
  entry[15] = 1;
  std::copy(data.begin(), data.end(), disk.begin() + 16 * 256);
  std::uint8_t* system = disk.data() + 8 * 256;
  system[0xE1] = static_cast<std::uint8_t>(sectors % 16);
  system[0xE2] = static_cast<std::uint8_t>(1 + sectors / 16);
  system[0xE4] = 1;
  const std::size_t free = (system[0xE5] | system[0xE6] << 8) - sectors;
  system[0xE5] = static_cast<std::uint8_t>(free);
  system[0xE6] = static_cast<std::uint8_t>(free >> 8);
  return disk;
}

// A BASIC program (the bytes of its lines) as a TR-DOS BASIC file that starts at line 10.
inline std::vector<std::uint8_t> trd_with_program(std::string_view name, const std::vector<std::uint8_t>& program) {
  std::vector<std::uint8_t> data = program;
  data.insert(data.end(), {0x80, 0xAA, 10, 0});
  const auto length = static_cast<std::uint16_t>(program.size());
  return trd_with_file(name, 'B', length, length, data);
}

// The program of a .tap of one BASIC program (its second block without flag and checksum).
inline std::vector<std::uint8_t> tap_program(const std::vector<std::uint8_t>& tap) {
  const std::size_t first = tap[0] | tap[1] << 8;
  const std::size_t at = 2 + first;
  const std::size_t length = tap[at] | tap[at + 1] << 8;
  return std::vector<std::uint8_t>(tap.begin() + static_cast<std::ptrdiff_t>(at + 3),
                                   tap.begin() + static_cast<std::ptrdiff_t>(at + 2 + length - 1));
}

}  // namespace plena::media::test
