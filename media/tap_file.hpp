#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "media/format_error.hpp"
#include "media/tape_block.hpp"

namespace plena::media {

// The ZX Spectrum .tap: blocks of a 16-bit length and that many bytes, the first of them
// the flag byte. Every block plays with the ROM loader's timing.
TapeReadResult read_tap(std::span<const std::uint8_t> bytes, std::string_view name);
TapeWriteResult write_tap(std::span<const std::uint8_t> loaded, std::span<const DataBlock> blocks);

// The Jupiter Ace .tap: the same framing without the flag byte; a 26-byte block is a header.
TapeReadResult read_ace_tap(std::span<const std::uint8_t> bytes, std::string_view name);
TapeWriteResult write_ace_tap(std::span<const std::uint8_t> loaded, std::span<const DataBlock> blocks);

// What the writers of ROM-timed formats accept: blocks with the ROM timing, none over
// 65,535 bytes. The format name (".tap", ".tzx") starts the message.
std::optional<FormatError> check_rom_blocks(std::span<const DataBlock> blocks, std::string_view format);

// The ROM loader's timing for a block of the ZX Spectrum, as .tap and the TZX standard
// block give it.
DataBlock spectrum_rom_block(std::vector<std::uint8_t> data, std::uint16_t pause_ms);

}  // namespace plena::media
