#include "media/tap_kind.hpp"

namespace plena::media {

int sniff_tap_kind(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 3) return 0;
  const unsigned length = bytes[0] | (bytes[1] << 8);
  // The Ace stores no flag byte: a header starts with its file type, 0x00 for a
  // dictionary and 0x20 for bytes.
  if (length == 26) return (bytes[2] & ~0x20u) == 0 ? 2 : 0;
  // A Spectrum header block: flag 0, then a header type 0 to 3.
  if (length == 19 && bytes.size() >= 4 && bytes[2] == 0 && bytes[3] < 4) return 1;
  return 0;
}

}  // namespace plena::media
