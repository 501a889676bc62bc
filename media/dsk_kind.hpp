#pragma once
#include <cstdint>
#include <span>

namespace plena::media {

// "MV - CPC" or "EXTENDED CPC DSK": the two .dsk container headers.
bool has_dsk_signature(std::span<const std::uint8_t> bytes);

// A .dsk image laid out as an Amstrad CPC formats it: the first sector listed for its first
// track is numbered with bit 6 set (0x41.., 0xC1..), where +3 disks number theirs from 1.
bool dsk_has_cpc_sectors(std::span<const std::uint8_t> bytes);

}  // namespace plena::media
