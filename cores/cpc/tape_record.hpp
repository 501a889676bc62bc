#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "media/tape_block.hpp"

namespace plena::cores::cpc {

// The firmware's cassette record: a sync byte, the data in 256-byte segments each followed
// by its complemented CRC-16 (high byte first), and four 0xFF trailer bytes.
std::uint16_t record_crc(std::span<const std::uint8_t> segment);
// The data block the firmware would write for these bytes, with its standard timing.
media::DataBlock encode_tape_record(std::uint8_t sync, std::span<const std::uint8_t> bytes);
// The first `length` data bytes of a record, or nothing when the sync byte, a CRC or the
// block's size does not fit.
std::optional<std::vector<std::uint8_t>> decode_tape_record(const media::DataBlock& block, std::uint8_t sync,
                                                            std::uint16_t length);

}  // namespace plena::cores::cpc
