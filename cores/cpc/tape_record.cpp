/*
 * Packs bytes into a tape data block and unpacks them again. Both directions size the record with
 * segments_for and seal or check it with record_crc, so they must change together. The zero
 * padding is not marked in the block, so the decoder has to be told the real length.
 */
#include "cores/cpc/tape_record.hpp"

#include <algorithm>
#include <array>

namespace plena::cores::cpc {

namespace {

constexpr std::size_t segment = 256;
constexpr std::size_t segment_with_crc = segment + 2;

// An empty record still carries one segment.
std::size_t segments_for(std::size_t length) { return std::max<std::size_t>(1, (length + segment - 1) / segment); }

}  // namespace

std::uint16_t record_crc(std::span<const std::uint8_t> bytes) {
  // Bitwise CRC, top bit first, with polynomial 0x1021 and a start value of 0xFFFF.
  std::uint16_t crc = 0xFFFF;
  for (std::uint8_t byte : bytes) {
    crc ^= static_cast<std::uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc =
          (crc & 0x8000) != 0 ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021) : static_cast<std::uint16_t>(crc << 1);
    }
  }
  return static_cast<std::uint16_t>(~crc);
}

media::DataBlock encode_tape_record(std::uint8_t sync, std::span<const std::uint8_t> bytes) {
  media::DataBlock block;
  block.pilot_pulse = 2333;
  block.pilot_count = 4096;
  block.sync1 = 1167;
  block.sync2 = 1167;
  block.zero_pulse = 1167;
  block.one_pulse = 2333;
  block.used_bits = 8;
  block.pause_ms = 1000;
  const std::size_t count = segments_for(bytes.size());
  // For 300 bytes, count is 2 and the block takes 1 + 2 * 258 + 4 = 521 bytes.
  block.data.reserve(1 + count * segment_with_crc + 4);
  block.data.push_back(sync);
  for (std::size_t s = 0; s < count; ++s) {
    // Zeroed afresh for each segment: of 300 bytes the second segment holds 44 and then 212 zeros,
    // and the CRC covers those too.
    std::array<std::uint8_t, segment> chunk{};
    const std::size_t from = s * segment;
    if (from < bytes.size()) {
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), std::min(segment, bytes.size() - from),
                  chunk.begin());
    }
    block.data.insert(block.data.end(), chunk.begin(), chunk.end());
    const std::uint16_t crc = record_crc(chunk);
    block.data.push_back(static_cast<std::uint8_t>(crc >> 8));
    block.data.push_back(static_cast<std::uint8_t>(crc));
  }
  block.data.insert(block.data.end(), 4, 0xFF);
  return block;
}

std::optional<std::vector<std::uint8_t>> decode_tape_record(const media::DataBlock& block, std::uint8_t sync,
                                                            std::uint16_t length) {
  const std::vector<std::uint8_t>& data = block.data;
  const std::size_t count = segments_for(length);
  // The sync byte and the whole segments must be present, but the trailer is not required: a
  // length of 300 needs at least 517 bytes.
  if (data.empty() || data[0] != sync || data.size() <= count * segment_with_crc) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> out;
  out.reserve(count * segment);
  for (std::size_t s = 0; s < count; ++s) {
    const std::span<const std::uint8_t> chunk(data.data() + 1 + s * segment_with_crc, segment);
    // Reads the two bytes just past the span, which the size check above has shown to be in the
    // block.
    const std::uint16_t stored = static_cast<std::uint16_t>(chunk.data()[segment] << 8 | chunk.data()[segment + 1]);
    if (record_crc(chunk) != stored) return std::nullopt;
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  // Cuts the padding. A length of 0 gives an empty vector, not nullopt, once its one segment has
  // passed the CRC.
  out.resize(length);
  return out;
}

}  // namespace plena::cores::cpc
