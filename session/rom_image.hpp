#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plena {

// One boot ROM image of a machine start, fetched by the core by name.
struct RomImage {
  std::string name;
  uint32_t crc32 = 0;  // the accepted CRC-32 the bytes matched
  std::vector<uint8_t> bytes;
};

}  // namespace plena
