// The tape browser's view of a block: kind, payload bytes and duration.
#include <algorithm>
#include <bit>
#include <numeric>

#include "devices/tape_player.hpp"
#include "media/tape_bits.hpp"

namespace plena {
namespace {

using namespace media;

// How many of the block's played bits are 1 and how many are played at all.
struct BitCount {
  std::uint64_t ones = 0;
  // Includes the ones, so bits - ones is the number of zeros played.
  std::uint64_t bits = 0;
};

// The last byte counts only its highest used_bits bits: the bytes FFh, A0h with used_bits 3 give
// 11 bits, 10 of them ones. A used_bits of 0 is taken as 1, and anything above 8 as 8.
BitCount count_bits(const std::vector<std::uint8_t>& bytes, std::uint8_t used_bits) {
  if (bytes.empty()) return {};
  const unsigned last_bits = used_bits == 0 ? 1 : std::min<unsigned>(used_bits, 8);
  BitCount count{0, (bytes.size() - 1) * 8 + last_bits};
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) count.ones += std::popcount(bytes[i]);
  // For last_bits 3 the shift gives 1FE0h, cut to E0h: the top three bits.
  const unsigned mask = (0xFF00u >> last_bits) & 0xFF;
  count.ones += std::popcount(static_cast<unsigned>(bytes.back() & mask));
  return count;
}

// The 64-bit start value makes the whole sum run in 64 bits.
std::uint64_t symbol_length(const TapeSymbol& symbol) {
  return std::accumulate(symbol.pulses.begin(), symbol.pulses.end(), std::uint64_t{0});
}

// A symbol number outside the table takes no time instead of reading past its end.
std::uint64_t symbol_length(const std::vector<TapeSymbol>& table, std::uint64_t index) {
  return index < table.size() ? symbol_length(table[index]) : 0;
}

// One overload per kind of block, picked by std::visit. The third value of each result is in
// T-states although it lands in ms; describe_tape_block converts it once, so the parts of a block
// are not rounded one by one.
struct Describe {
  TapeBlockInfo operator()(const DataBlock& b) const {
    const BitCount count = count_bits(b.data, b.used_bits);
    // Each bit is two equal pulses, hence the factor 2: a single byte FFh with a one_pulse of 1710
    // adds 2 × 8 × 1710 = 27360 T-states.
    const std::uint64_t t = std::uint64_t{b.pilot_pulse} * b.pilot_count + b.sync1 + b.sync2 +
                            b.pause_ms * tape_tstates_per_ms +
                            2 * (count.ones * b.one_pulse + (count.bits - count.ones) * b.zero_pulse);
    const std::string_view name = b.rom_timing ? "data" : b.pilot_count != 0 ? "turbo" : "pure_data";
    return {name, b.data.size(), t};
  }
  TapeBlockInfo operator()(const ToneBlock& b) const { return {"tone", 0, std::uint64_t{b.pulse} * b.count}; }
  TapeBlockInfo operator()(const PulsesBlock& b) const {
    return {"pulses", 0, std::accumulate(b.pulses.begin(), b.pulses.end(), std::uint64_t{0})};
  }
  TapeBlockInfo operator()(const DirectBlock& b) const {
    // Only the number of bits matters here, since each one lasts sample_tstates whatever its
    // value.
    const BitCount count = count_bits(b.samples, b.used_bits);
    return {"direct", b.samples.size(),
            std::uint64_t{b.sample_tstates} * count.bits + b.pause_ms * tape_tstates_per_ms};
  }
  TapeBlockInfo operator()(const PauseBlock& b) const { return {"pause", 0, b.ms * tape_tstates_per_ms}; }
  TapeBlockInfo operator()(const StopBlock&) const { return {"stop", 0, 0}; }
  TapeBlockInfo operator()(const LevelBlock&) const { return {"level", 0, 0}; }
  TapeBlockInfo operator()(const GeneralBlock& b) const {
    std::uint64_t t = b.pause_ms * tape_tstates_per_ms;
    for (const PilotRun& run : b.pilot_stream) t += run.repeat * symbol_length(b.pilot_symbols, run.symbol);
    // Symbols of one bit or one byte are counted by value rather than one by one: a long
    // stream would take a while otherwise.
    if (b.bits_per_symbol == 0) {
      // With no bits to choose a symbol, each one is entry 0 of the table.
      t += b.symbol_count * symbol_length(b.data_symbols, 0);
    } else if (b.bits_per_symbol == 1 && b.symbol_count == 8 * b.data_stream.size()) {
      // Counting ones over whole bytes is right only because the symbols fill the stream exactly;
      // other lengths take the loop below.
      std::uint64_t ones = 0;
      for (const std::uint8_t byte : b.data_stream) ones += std::popcount(byte);
      t += ones * symbol_length(b.data_symbols, 1) + (b.symbol_count - ones) * symbol_length(b.data_symbols, 0);
    } else {
      for (std::uint64_t n = 0; n < b.symbol_count; ++n)
        t += symbol_length(b.data_symbols, tape_bits::data_symbol(b, n));
    }
    return {"general", b.data_stream.size(), t};
  }
  TapeBlockInfo operator()(const FramedDataBlock& b) const {
    std::uint64_t data_ones = 0;
    for (const std::uint8_t byte : b.data) data_ones += std::popcount(byte);
    const std::uint64_t frames = b.data.size();
    // A leading bit of 0 and two trailing bits of 1 add two ones per data byte.
    const std::uint64_t framing_ones = frames * (std::uint64_t{b.leading_bits} * (b.leading_value != 0) +
                                                 std::uint64_t{b.trailing_bits} * (b.trailing_value != 0));
    const std::uint64_t ones = data_ones + framing_ones;
    // The zeros are what remains of the frames, so frame_bits has to cover the data bits and the
    // framing bits alike.
    const std::uint64_t zeros = frames * tape_bits::frame_bits(b) - ones;
    const std::uint64_t t = std::uint64_t{b.pilot_count} * b.pilot_pulse + b.pause_ms * tape_tstates_per_ms +
                            zeros * b.zero_pulses_per_bit * b.zero_pulse + ones * b.one_pulses_per_bit * b.one_pulse;
    return {"data", b.data.size(), t};
  }
};

}  // namespace

TapeBlockInfo describe_tape_block(const TapeBlock& block) {
  TapeBlockInfo info = std::visit(Describe{}, block);
  // Rounds up, so a block of a single T-state still shows 1 ms while an empty one stays at 0.
  info.ms = (info.ms + tape_tstates_per_ms - 1) / tape_tstates_per_ms;  // the visitor leaves T-states there
  return info;
}

}  // namespace plena
