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

// The pulses of a machine's ROM tape routines, in 3.5 MHz T-states, with the pilot counts
// of its two leaders.
struct RomTapeTiming {
  std::uint16_t pilot_pulse = 0;
  std::uint16_t header_pilot_count = 0;
  std::uint16_t data_pilot_count = 0;
  std::uint16_t sync1 = 0;
  std::uint16_t sync2 = 0;
  std::uint16_t zero_pulse = 0;
  std::uint16_t one_pulse = 0;
};

inline constexpr RomTapeTiming spectrum_rom_timing{.pilot_pulse = 2168,
                                                   .header_pilot_count = 8063,
                                                   .data_pilot_count = 3223,
                                                   .sync1 = 667,
                                                   .sync2 = 735,
                                                   .zero_pulse = 855,
                                                   .one_pulse = 1710};
inline constexpr RomTapeTiming ace_rom_timing{.pilot_pulse = 2166,
                                              .header_pilot_count = 8192,
                                              .data_pilot_count = 1024,
                                              .sync1 = 647,
                                              .sync2 = 852,
                                              .zero_pulse = 863,
                                              .one_pulse = 1713};

// The ROM loader's timing for a block of the ZX Spectrum, as .tap and the TZX standard
// block give it.
DataBlock spectrum_rom_block(std::vector<std::uint8_t> data, std::uint16_t pause_ms);

// The same for the Jupiter Ace, as its .tap and its ROM's save routine give it: data begins
// with the flag byte, 0x00 for a header.
DataBlock ace_rom_block(std::vector<std::uint8_t> data);

}  // namespace plena::media
