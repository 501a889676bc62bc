#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "media/tape_block.hpp"

namespace plena::media {

// What separates the blocks of an MSX .cas file.
inline constexpr std::array<std::uint8_t, 8> CAS_HEADER{0x1F, 0xA6, 0xDE, 0xBA, 0xCC, 0x13, 0x7D, 0x74};

TapeReadResult read_cas(std::span<const std::uint8_t> bytes, std::string_view name);

// Appends the pause and the framed block of the bytes from position to the next header or
// the end (moving position past them); true when they held the end-of-text byte 0x1A.
// Appends the pause and the framed block that one .cas block of these bytes becomes.
void append_cas_block(std::vector<std::uint8_t> data, bool long_header, Tape& blocks);

bool read_cas_block(std::span<const std::uint8_t> bytes, std::uint64_t& position, bool long_header, Tape& blocks);

// Appends each block's data behind a header aligned to 8 bytes.
TapeWriteResult write_cas(std::span<const std::uint8_t> loaded, std::span<const DataBlock> blocks);

// The kind an MSX cassette file's first block announces: 1 BASIC, 2 ASCII, 3 binary, 0 none.
int msx_tape_header_kind(std::span<const std::uint8_t> bytes) noexcept;

}  // namespace plena::media
