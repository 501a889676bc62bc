#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace plena::media {

// Whether a disk image's catalogue lists a file, by its extension in lower case ("dsk", "trd", "scl"):
// a disk that lists none only ever gives the machine its catalogue to read, so reading it
// loads nothing. A layout not known here counts as holding files.
bool disk_holds_files(std::string_view extension, std::span<const std::uint8_t> bytes);

// Whether a machine told no file name reads a file from the disk on its own. The +3 looks
// for a boot sector that runs or a file named "DISK" and reads only its catalogue when there
// is neither; every other layout is as `disk_holds_files` says.
bool disk_loads_untold(std::string_view extension, std::span<const std::uint8_t> bytes);

}  // namespace plena::media
