#include "media/dsk_kind.hpp"

#include <cstring>
#include <string_view>

namespace plena::media {

namespace {

bool has_at(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view text) {
  if (bytes.size() < offset || bytes.size() - offset < text.size()) return false;
  return std::memcmp(bytes.data() + offset, text.data(), text.size()) == 0;
}

// The track information block follows the 256-byte disk information block and lists its
// sectors from byte 24 on; the sector id is the third byte of an entry.
constexpr std::size_t first_track_info = 256;
constexpr std::size_t first_sector_id = first_track_info + 24 + 2;

}  // namespace

bool has_dsk_signature(std::span<const std::uint8_t> bytes) {
  return has_at(bytes, 0, "MV - CPC") || has_at(bytes, 0, "EXTENDED CPC DSK");
}

bool dsk_has_cpc_sectors(std::span<const std::uint8_t> bytes) {
  return has_dsk_signature(bytes) && bytes.size() > first_sector_id && has_at(bytes, first_track_info, "Track-Info") &&
         (bytes[first_sector_id] & 0x40) != 0;
}

}  // namespace plena::media
