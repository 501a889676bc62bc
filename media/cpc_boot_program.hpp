#pragma once
#include <string>

#include "media/disk_image.hpp"

namespace plena::media {

// The program a CPC disk starts with, chosen from its directory.
struct CpcBootProgram {
  bool no_program = true;
  std::string name;  // "NAME.EXT", or "NAME" when the extension is blank
};

// Reads the directory under the data, system or IBM layout (the first found decides) and
// scores the visible files; never fails and never changes the disk.
CpcBootProgram find_cpc_boot_program(const DiskImage& image);

}  // namespace plena::media
