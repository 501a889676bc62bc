#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plena {

// One ROM image a machine asks for, as its definition's "bios" list gives it.
// The image is identified by size and CRC32, never by its file name: users keep
// ROMs under any name, loose or inside .zip/.7z containers.
struct BiosEntry {
  std::string name;        // file name of the image ("spectrum.rom")
  std::uint32_t size = 0;  // bytes
  std::uint32_t crc32 = 0;
  bool required = true;                   // false for images of optional add-ons
  std::vector<std::uint32_t> alternates;  // other CRC32 values of the same image
  std::string variant;                    // variant id ("rev2"), empty when none
};

}  // namespace plena
