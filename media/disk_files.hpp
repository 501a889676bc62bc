#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace plena::media {

// Whether a disk image's catalogue lists a file, by its extension in lower case ("dsk", "trd", "scl"):
// a disk that lists none only ever gives the machine its catalogue to read, so reading it
// loads nothing. A layout not known here counts as holding files.
bool disk_holds_files(std::string_view extension, std::span<const std::uint8_t> bytes);

}  // namespace plena::media
