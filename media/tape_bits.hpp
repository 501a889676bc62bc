#pragma once
#include <cstdint>
#include <vector>

#include "media/tape_block.hpp"

// Bit addressing inside tape blocks, shared by the readers that check them and the player.
namespace plena::media::tape_bits {

// Bit `index` of the bytes, most significant bit of byte 0 first; 0 past the end.
inline bool bit_at(const std::vector<std::uint8_t>& bytes, std::uint64_t index) {
  return index / 8 < bytes.size() && ((bytes[index / 8] >> (7 - index % 8)) & 1) != 0;
}

// Data symbol n of a generalized block: bits_per_symbol bits, most significant first.
inline std::uint64_t data_symbol(const GeneralBlock& b, std::uint64_t n) {
  std::uint64_t value = 0;
  const std::uint64_t first = n * b.bits_per_symbol;
  for (std::uint64_t i = 0; i < b.bits_per_symbol; ++i)
    value = (value << 1) | (bit_at(b.data_stream, first + i) ? 1 : 0);
  return value;
}

// Bits in one framed byte: start bits, eight data bits, stop bits.
inline std::uint64_t frame_bits(const FramedDataBlock& b) {
  return std::uint64_t{b.leading_bits} + 8 + b.trailing_bits;
}

// The value of bit `index` counted over all frames of the block.
inline bool framed_bit(const FramedDataBlock& b, std::uint64_t index) {
  const std::uint64_t frame = frame_bits(b);
  const std::uint64_t position = index % frame;
  if (position < b.leading_bits) return b.leading_value != 0;
  if (position < b.leading_bits + 8u) {
    const std::uint64_t bit = position - b.leading_bits;
    return ((b.data[index / frame] >> (b.msb_first != 0 ? 7 - bit : bit)) & 1) != 0;
  }
  return b.trailing_value != 0;
}

}  // namespace plena::media::tape_bits
