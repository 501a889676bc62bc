#pragma once
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "media/format_error.hpp"

namespace plena::media {

// Pulse lengths are T-states of a 3.5 MHz reference whatever the machine's clock; pauses
// are milliseconds of 3500 such T-states.
inline constexpr std::uint64_t tape_tstates_per_ms = 3500;
inline constexpr std::uint64_t tape_reference_hz = tape_tstates_per_ms * 1000;

// Pilot, two syncs, data bits as pulse pairs (most significant bit first), pause. Also what
// the tape writers receive: the blocks a machine saved.
struct DataBlock {
  std::uint16_t pilot_pulse = 0;
  std::uint16_t pilot_count = 0;  // 0: no pilot tone
  std::uint16_t sync1 = 0;        // 0: none
  std::uint16_t sync2 = 0;        // 0: none
  std::uint16_t zero_pulse = 0;
  std::uint16_t one_pulse = 0;
  std::uint8_t used_bits = 8;  // bits of the last byte that belong to the block, from bit 7
  std::uint16_t pause_ms = 0;
  std::vector<std::uint8_t> data;
  bool rom_timing = false;  // the timing of the machine's ROM loader
  bool operator==(const DataBlock&) const = default;
};

struct ToneBlock {
  std::uint16_t pulse = 0;
  std::uint16_t count = 0;
  bool operator==(const ToneBlock&) const = default;
};

struct PulsesBlock {
  std::vector<std::uint16_t> pulses;
  bool operator==(const PulsesBlock&) const = default;
};

// The level sampled at a fixed rate, one bit per sample, most significant bit first.
struct DirectBlock {
  std::uint16_t sample_tstates = 0;
  std::uint16_t pause_ms = 0;
  std::uint8_t used_bits = 8;
  std::vector<std::uint8_t> samples;
  bool operator==(const DirectBlock&) const = default;
};

// 0 ms stops the tape instead of pausing it.
struct PauseBlock {
  std::uint16_t ms = 0;
  bool operator==(const PauseBlock&) const = default;
};

struct StopBlock {
  bool operator==(const StopBlock&) const = default;
};

struct LevelBlock {
  std::uint8_t level = 0;
  bool operator==(const LevelBlock&) const = default;
};

// flags: how the first pulse begins: 0 an edge, 1 no edge, 2 forced low, 3 forced high.
struct TapeSymbol {
  std::uint8_t flags = 0;
  std::vector<std::uint16_t> pulses;
  bool operator==(const TapeSymbol&) const = default;
};

struct PilotRun {
  std::uint8_t symbol = 0;
  std::uint16_t repeat = 0;
  bool operator==(const PilotRun&) const = default;
};

// Pilot and data made of symbols, each a list of pulses; the data symbols are packed
// bits_per_symbol bits each, most significant bit first.
struct GeneralBlock {
  std::uint16_t pause_ms = 0;
  std::vector<TapeSymbol> pilot_symbols;
  std::vector<PilotRun> pilot_stream;
  std::vector<TapeSymbol> data_symbols;
  std::uint64_t symbol_count = 0;
  std::uint8_t bits_per_symbol = 0;
  std::vector<std::uint8_t> data_stream;
  bool operator==(const GeneralBlock&) const = default;
};

// Bytes framed by start and stop bits, each bit a run of equal pulses.
struct FramedDataBlock {
  std::uint16_t pause_ms = 0;
  std::uint16_t pilot_pulse = 0;
  std::uint32_t pilot_count = 0;
  std::uint16_t zero_pulse = 0;
  std::uint16_t one_pulse = 0;
  std::uint8_t zero_pulses_per_bit = 1;
  std::uint8_t one_pulses_per_bit = 1;
  std::uint8_t leading_bits = 0;
  std::uint8_t leading_value = 0;
  std::uint8_t trailing_bits = 0;
  std::uint8_t trailing_value = 0;
  std::uint8_t msb_first = 0;
  std::vector<std::uint8_t> data;
  bool operator==(const FramedDataBlock&) const = default;
};

// The alternative index is part of the contract: the player and the writers switch on it.
using TapeBlock = std::variant<DataBlock, ToneBlock, PulsesBlock, DirectBlock, PauseBlock, StopBlock, LevelBlock,
                               GeneralBlock, FramedDataBlock>;

using Tape = std::vector<TapeBlock>;
using TapeReadResult = std::expected<Tape, FormatError>;
using TapeWriteResult = std::expected<std::vector<std::uint8_t>, FormatError>;

// Every tape reader takes the file bytes and the content name; every writer takes the
// bytes the tape was loaded from (empty for a new tape) and the blocks to append.
using TapeReader = TapeReadResult (*)(std::span<const std::uint8_t> bytes, std::string_view name);
using TapeWriter = TapeWriteResult (*)(std::span<const std::uint8_t> loaded, std::span<const DataBlock> blocks);

}  // namespace plena::media
