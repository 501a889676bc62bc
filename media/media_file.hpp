#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plena::media {

// A family's record of the medium in one unit (tape, disk or cartridge). The extension is
// the lowered one the insert looked up, so a tape inserted as GAME.TAP saves through the
// "tap" row.
struct MediaFile {
  std::string file_name;
  std::string extension;
  std::vector<std::uint8_t> bytes;  // as loaded; empty for a new medium
  std::uint32_t flags = 0;
};

}  // namespace plena::media
