#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "media/disk_image.hpp"

namespace plena::media {

// Whether a disk image's catalogue lists a file, by its extension in lower case ("dsk", "trd", "scl"):
// a disk that lists none only ever gives the machine its catalogue to read, so reading it
// loads nothing. A layout not known here counts as holding files.
bool disk_holds_files(std::string_view extension, std::span<const std::uint8_t> bytes);

// The disk systems whose catalogue tells which sectors hold files: the +3's, the CPC's and
// TR-DOS.
enum class DiskSystem : std::uint8_t { none, plus3dos, amsdos, trdos };

// Whose each sector of a disk is, by the catalogue the disk system reads: the sectors of
// the files it lists and the boot sector. The catalogue's own sectors belong to no file.
class SectorOwners {
 public:
  SectorOwners() = default;
  SectorOwners(DiskSystem system, const DiskImage& image);

  // Whether reading the sector with this id on that track (index = cylinder x sides + head)
  // loads something: part of a listed file, or a boot sector the system runs as soon as it
  // has read it (the CPC's CP/M boot).
  bool loads(std::uint64_t track_index, std::uint8_t sector_id) const;
  // Whether it is the sector the system reads when it boots the disk.
  bool boot(std::uint64_t track_index, std::uint8_t sector_id) const;

 private:
  // Track index x 256 + sector id, sorted.
  std::vector<std::uint64_t> loading_;
  std::optional<std::uint64_t> boot_;
};

}  // namespace plena::media
