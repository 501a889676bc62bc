#pragma once
#include <cstdint>
#include <span>

namespace plena::media {

// Tells the two .tap framings apart by their first block: 0 neither, 1 a ZX Spectrum
// tape (a 19-byte header block), 2 a Jupiter Ace tape (a 26-byte header without flag).
int sniff_tap_kind(std::span<const std::uint8_t> bytes);

}  // namespace plena::media
