#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "media/format_error.hpp"
#include "media/tape_block.hpp"

namespace plena::media {

// The TZX container ("ZXTape!", major version 1), also read for .cdt and .tsx files. Loops
// are expanded, descriptive blocks dropped.
TapeReadResult read_tzx(std::span<const std::uint8_t> bytes, std::string_view name);

// Appends standard-speed blocks (ID 0x10): ROM-timed blocks only.
TapeWriteResult write_tzx(std::span<const std::uint8_t> loaded, std::span<const DataBlock> blocks);
// Appends turbo-speed blocks (ID 0x11), as the CPC saves them.
TapeWriteResult write_cpc_tzx(std::span<const std::uint8_t> loaded, std::span<const DataBlock> blocks);

// The reader's state while it parses one file.
struct TzxReader {
  std::span<const std::uint8_t> bytes;
  std::uint64_t position = 0;
  Tape blocks;
  std::uint64_t total = 0;  // the size budget used so far
  std::uint64_t loop_start = 0;
  std::uint16_t loop_count = 0;
  bool in_loop = false;
};

// The body of one block whose ID byte was just read.
std::optional<FormatError> parse_tzx_block(TzxReader& reader, std::uint8_t id);
// Moves the block in under the limits of 1,000,000 blocks and 64 MiB of budget.
std::optional<FormatError> append_tzx_block(TzxReader& reader, TapeBlock block);
// The next n bytes, or nothing (position unchanged) when fewer remain.
std::optional<std::vector<std::uint8_t>> read_tzx_bytes(TzxReader& reader, std::uint64_t n);
// n symbol definitions of a generalized block, each a flags byte and max_pulses values;
// false when the bytes run out.
bool read_tzx_symbols(TzxReader& reader, std::uint64_t n, std::uint8_t max_pulses, std::vector<TapeSymbol>& out);
FormatError tzx_truncated(std::uint8_t id);

}  // namespace plena::media
