#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace plena {

// A medium or program file held in memory on the host side.
struct Content {
  uint32_t kind = 0;  // plena_media_kind
  std::string name;   // file name, or the member name inside a container; may be empty
  std::vector<uint8_t> bytes;
  std::filesystem::path path;  // where it came from; never handed to a core
};

}  // namespace plena
