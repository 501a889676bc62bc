/*
 * Turns an MSX .cas file into tape blocks and appends saved blocks to such a file. Reading looks
 * for a header, takes the bytes up to the next one as a block with the long pilot, and lets the
 * start of that block decide how many short-pilot blocks follow. One position, passed by
 * reference, runs through the whole read and moves only forward. Writing keeps the loaded bytes as
 * they are and adds to their end.
 */
#include "media/cas_tape.hpp"

#include <algorithm>

#include "media/media_messages.hpp"

namespace plena::media {
namespace {

constexpr std::uint64_t max_file_bytes = 67'108'864;
constexpr std::uint64_t max_blocks = 1'000'000;
constexpr std::uint8_t end_of_text = 0x1A;

// The size test comes first because the unsigned subtraction would wrap on input shorter than a
// header.
bool header_at(std::span<const std::uint8_t> bytes, std::uint64_t position) {
  return bytes.size() >= CAS_HEADER.size() && position <= bytes.size() - CAS_HEADER.size() &&
         std::equal(CAS_HEADER.begin(), CAS_HEADER.end(), bytes.begin() + static_cast<std::ptrdiff_t>(position));
}

TapeReadResult fail(std::int32_t code, std::string_view text) {
  return std::unexpected(FormatError{code, std::string(text)});
}

}  // namespace

// Needs ten equal bytes at the very start; fewer, or a run of another value, give 0.
int msx_tape_header_kind(std::span<const std::uint8_t> bytes) noexcept {
  if (bytes.size() < 10) return 0;
  if (!std::all_of(bytes.begin(), bytes.begin() + 10, [&](std::uint8_t b) { return b == bytes[0]; })) return 0;
  switch (bytes[0]) {
    case 0xD3: return 1;
    case 0xEA: return 2;
    case 0xD0: return 3;
    default: return 0;
  }
}

// Each byte is framed by one 0 bit before and two 1 bits after, low bit first. A 0 is two pulses
// of 467 (934) and a 1 is four of 234 (936), so both bits last nearly the same.
void append_cas_block(std::vector<std::uint8_t> data, bool long_header, Tape& blocks) {
  blocks.emplace_back(PauseBlock{static_cast<std::uint16_t>(long_header ? 2000 : 1000)});
  FramedDataBlock block;
  block.pause_ms = 0;
  block.pilot_pulse = 234;
  block.pilot_count = long_header ? 32000 : 8000;
  block.zero_pulse = 467;
  block.one_pulse = 234;
  block.zero_pulses_per_bit = 2;
  block.one_pulses_per_bit = 4;
  block.leading_bits = 1;
  block.leading_value = 0;
  block.trailing_bits = 2;
  block.trailing_value = 1;
  block.msb_first = 0;
  block.data = std::move(data);
  blocks.emplace_back(std::move(block));
}

// Expects position just past a header and leaves it on the next one, unconsumed. Back-to-back
// headers still append a block, with no data.
bool read_cas_block(std::span<const std::uint8_t> bytes, std::uint64_t& position, bool long_header, Tape& blocks) {
  const std::uint64_t start = position;
  while (position < bytes.size() && !header_at(bytes, position)) ++position;
  std::vector<std::uint8_t> data(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                 bytes.begin() + static_cast<std::ptrdiff_t>(position));
  // Has to be looked up before data is moved into the block.
  const bool text_ended = std::find(data.begin(), data.end(), end_of_text) != data.end();
  append_cas_block(std::move(data), long_header, blocks);
  return text_ended;
}

TapeReadResult read_cas(std::span<const std::uint8_t> bytes, std::string_view /*name*/) {
  if (bytes.size() > max_file_bytes) return fail(format_limit, msg::cas_data_limit);
  Tape blocks;
  std::uint64_t position = 0;
  // Every appended block is counted at once: a run of back-to-back headers after an ASCII
  // header would otherwise build millions of blocks before the limit is looked at.
  const auto over_limit = [&] { return blocks.size() >= max_blocks; };
  while (true) {
    while (position < bytes.size() && !header_at(bytes, position)) ++position;
    if (position >= bytes.size()) break;
    position += CAS_HEADER.size();
    // Read before read_cas_block moves position past these bytes.
    const int kind = msx_tape_header_kind(bytes.subspan(position));
    read_cas_block(bytes, position, true, blocks);
    if (over_limit()) return fail(format_limit, msg::cas_block_limit);
    if (kind == 1 || kind == 3) {
      if (header_at(bytes, position)) {
        position += CAS_HEADER.size();
        read_cas_block(bytes, position, false, blocks);
      }
    } else if (kind == 2) {
      while (header_at(bytes, position)) {
        position += CAS_HEADER.size();
        const bool ended = read_cas_block(bytes, position, false, blocks);
        if (over_limit()) return fail(format_limit, msg::cas_block_limit);
        if (ended) break;
      }
    }
    if (over_limit()) return fail(format_limit, msg::cas_block_limit);
  }
  if (blocks.empty()) return fail(format_invalid, msg::cas_no_blocks);
  return blocks;
}

TapeWriteResult write_cas(std::span<const std::uint8_t> loaded, std::span<const DataBlock> blocks) {
  std::vector<std::uint8_t> out(loaded.begin(), loaded.end());
  for (const DataBlock& block : blocks) {
    const std::uint64_t length = out.size();
    // A length of 13 gets 3 bytes of padding to reach 16; the outer remainder turns 8 into 0 for a
    // length already aligned.
    const std::uint64_t padding = (8 - length % 8) % 8;
    if (length + padding + CAS_HEADER.size() + block.data.size() > max_file_bytes) {
      return std::unexpected(FormatError{format_limit, std::string(msg::cas_data_limit)});
    }
    out.resize(length + padding, 0);
    out.insert(out.end(), CAS_HEADER.begin(), CAS_HEADER.end());
    out.insert(out.end(), block.data.begin(), block.data.end());
  }
  return out;
}

}  // namespace plena::media
