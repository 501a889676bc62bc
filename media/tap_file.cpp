/*
 * Reads and writes .tap files for the ZX Spectrum and the Jupiter Ace. Both readers go through one
 * framing loop and differ only in the function that turns a block's bytes into a DataBlock with
 * ROM timing. In memory each block begins with its flag byte; the Ace reader adds the one its file
 * lacks, and the Ace writer takes it off again. Both writers check all the blocks first, then
 * append them to the bytes the tape was loaded from.
 */
#include "media/tap_file.hpp"

#include <utility>

#include <fmt/format.h>

#include "media/media_messages.hpp"
#include "sdk/bytes.hpp"

namespace plena::media {
namespace {

constexpr std::uint64_t max_blocks = 1'000'000;
// 64 MiB, counted over all blocks of a file together, without their length fields.
constexpr std::uint64_t max_data_bytes = 67'108'864;
// A .tap keeps no pauses: every block has a second of silence after it.
constexpr std::uint16_t tap_pause_ms = 1000;

// The framing both .tap kinds share; make_block turns one block's bytes into a DataBlock.
template <class MakeBlock>
TapeReadResult read_tap_frames(std::span<const std::uint8_t> bytes, MakeBlock make_block) {
  Tape blocks;
  std::uint64_t position = 0;
  std::uint64_t total = 0;
  const std::uint64_t size = bytes.size();
  while (position < size) {
    if (size - position < 2) {
      return std::unexpected(FormatError{format_truncated, std::string(msg::tap_length_cut)});
    }
    const std::uint64_t length = sdk::load_u16_le(bytes.data() + position);
    position += 2;
    // A length of 19 at position 0 needs 21 bytes in the file and moves position to 21. A length
    // of 0 is accepted and gives an empty body.
    if (size - position < length) {
      return std::unexpected(FormatError{format_truncated, fmt::format(msg::tap_block_truncated, blocks.size() + 1)});
    }
    // Tested before make_block, so a block over the limit is never copied.
    if (blocks.size() >= max_blocks || total + length > max_data_bytes) {
      return std::unexpected(FormatError{format_limit, std::string(msg::tap_limits)});
    }
    total += length;
    blocks.emplace_back(make_block(bytes.subspan(position, length)));
    position += length;
  }
  // Only a file of no bytes gets here without blocks; any other has produced a block or an error.
  if (blocks.empty()) {
    return std::unexpected(FormatError{format_invalid, std::string(msg::tap_empty)});
  }
  return blocks;
}

// Fills in the pulses from the machine's timing table; the header flag selects only the pilot
// count. Setting rom_timing is what lets check_rom_blocks accept the block for writing later.
DataBlock rom_block(const RomTapeTiming& timing, bool header, std::vector<std::uint8_t> data, std::uint16_t pause_ms) {
  DataBlock block;
  block.pilot_pulse = timing.pilot_pulse;
  block.pilot_count = header ? timing.header_pilot_count : timing.data_pilot_count;
  block.sync1 = timing.sync1;
  block.sync2 = timing.sync2;
  block.zero_pulse = timing.zero_pulse;
  block.one_pulse = timing.one_pulse;
  block.used_bits = 8;
  block.pause_ms = pause_ms;
  block.data = std::move(data);
  block.rom_timing = true;
  return block;
}

}  // namespace

DataBlock spectrum_rom_block(std::vector<std::uint8_t> data, std::uint16_t pause_ms) {
  // A header (flag below 0x80) has the long leader; data blocks, empty ones too, the short.
  const bool header = !data.empty() && data[0] < 0x80;
  // The flag byte is looked at in a statement of its own above, because data is moved away here.
  // Flag 0x00 gives 8063 pilot pulses, flag 0xFF gives 3223.
  return rom_block(spectrum_rom_timing, header, std::move(data), pause_ms);
}

DataBlock ace_rom_block(std::vector<std::uint8_t> data) {
  // Stricter than the Spectrum's test: only 0x00 marks a header, so a flag of 0x01 gets the short
  // leader.
  const bool header = !data.empty() && data[0] == 0x00;
  return rom_block(ace_rom_timing, header, std::move(data), tap_pause_ms);
}

TapeReadResult read_tap(std::span<const std::uint8_t> bytes, std::string_view /*name*/) {
  return read_tap_frames(bytes, [](std::span<const std::uint8_t> body) {
    return spectrum_rom_block(std::vector<std::uint8_t>(body.begin(), body.end()), tap_pause_ms);
  });
}

TapeReadResult read_ace_tap(std::span<const std::uint8_t> bytes, std::string_view /*name*/) {
  return read_tap_frames(bytes, [](std::span<const std::uint8_t> body) {
    // The Ace's file keeps no flag byte; its loader expects 0x00 before a header.
    std::vector<std::uint8_t> data;
    data.reserve(body.size() + 1);
    // The length is the only sign of a header in this framing. A 26-byte body becomes 27 bytes
    // starting with 0x00; a body of any other length, even an empty one, starts with 0xFF.
    data.push_back(body.size() == 26 ? 0x00 : 0xFF);
    data.insert(data.end(), body.begin(), body.end());
    return ace_rom_block(std::move(data));
  });
}

std::optional<FormatError> check_rom_blocks(std::span<const DataBlock> blocks, std::string_view format) {
  for (const DataBlock& block : blocks) {
    if (!block.rom_timing) {
      return FormatError{format_unsupported, fmt::format(msg::rom_blocks_only, format)};
    }
    // 65,535 is the largest value a 16-bit length field can hold, so the writers' casts after this
    // check lose nothing.
    if (block.data.size() > 65535) {
      return FormatError{format_limit, fmt::format(msg::block_too_big, format, block.data.size())};
    }
  }
  return std::nullopt;
}

// The loaded bytes are copied through unparsed and the new blocks follow them. Pulse timings and
// pauses are not stored, so reading the file back gives the standard ones.
TapeWriteResult write_tap(std::span<const std::uint8_t> loaded, std::span<const DataBlock> blocks) {
  if (auto error = check_rom_blocks(blocks, ".tap")) {
    return std::unexpected(std::move(*error));
  }
  std::vector<std::uint8_t> out(loaded.begin(), loaded.end());
  for (const DataBlock& block : blocks) {
    sdk::append_u16_le(out, static_cast<std::uint16_t>(block.data.size()));
    out.insert(out.end(), block.data.begin(), block.data.end());
  }
  return out;
}

TapeWriteResult write_ace_tap(std::span<const std::uint8_t> loaded, std::span<const DataBlock> blocks) {
  if (auto error = check_rom_blocks(blocks, ".tap")) {
    return std::unexpected(std::move(*error));
  }
  std::vector<std::uint8_t> out(loaded.begin(), loaded.end());
  for (const DataBlock& block : blocks) {
    // Without a flag byte there is nothing to strip, and size() - 1 below would wrap round to
    // 65,535 in the length field.
    if (block.data.empty()) {
      return std::unexpected(FormatError{format_unsupported, std::string(msg::tap_no_flag)});
    }
    // The length counts the body without the flag: 27 bytes in memory are stored as 26, which the
    // reader takes for a header again.
    sdk::append_u16_le(out, static_cast<std::uint16_t>(block.data.size() - 1));
    out.insert(out.end(), block.data.begin() + 1, block.data.end());
  }
  return out;
}

}  // namespace plena::media
