/*
 * Reads TZX tape files into a list of tape blocks and writes data blocks back out as TZX. read_tzx
 * checks the header, then hands each block id to parse_tzx_block, which decodes the body, skips it
 * or refuses it. The blocks, the read position, the open loop and the running cost all live in one
 * TzxReader. A block is charged against the limits by admit before it joins the list, also when a
 * loop repeats it. The writers append blocks to the loaded file or to a fresh header.
 */
#include "media/tzx_file.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "media/media_messages.hpp"
#include "media/tap_file.hpp"
#include "media/tape_bits.hpp"
#include "sdk/bytes.hpp"

namespace plena::media {
namespace {

constexpr std::array<std::uint8_t, 8> signature{'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A};
constexpr std::uint64_t max_blocks = 1'000'000;
// Counted in the units of block_budget, roughly bytes of payload. Blocks without payload cost 128
// each, so 524,288 of them use it up.
constexpr std::uint64_t max_budget = 67'108'864;

// Relies on position never passing the end; otherwise the unsigned difference would wrap to a huge
// value and defeat the length checks built on it.
std::uint64_t left(const TzxReader& r) { return r.bytes.size() - r.position; }

// Field readers: nothing (and the position unchanged) when the bytes run out.
std::optional<std::uint64_t> take(TzxReader& r, unsigned width) {
  if (left(r) < width) return std::nullopt;
  std::uint64_t value = 0;
  // Little-endian: the bytes 0x34, 0x12 give 0x1234.
  for (unsigned i = 0; i < width; ++i) value |= std::uint64_t{r.bytes[r.position + i]} << (8 * i);
  r.position += width;
  return value;
}

bool skip(TzxReader& r, std::uint64_t n) {
  // Comparing with what is left, not adding n to the position first, keeps a large n from
  // overflowing.
  if (left(r) < n) return false;
  r.position += n;
  return true;
}

std::optional<FormatError> fail(std::int32_t code, std::string text) { return FormatError{code, std::move(text)}; }

std::uint64_t symbols_budget(const std::vector<TapeSymbol>& symbols) {
  std::uint64_t cost = 0;
  for (const TapeSymbol& s : symbols) cost += 32 + 2 * s.pulses.size();
  return cost;
}

// Estimates the payload of a block by its type; 16-bit pulses count as two.
struct BlockBudget {
  std::uint64_t operator()(const DataBlock& b) const { return b.data.size(); }
  std::uint64_t operator()(const PulsesBlock& b) const { return 2 * b.pulses.size(); }
  std::uint64_t operator()(const DirectBlock& b) const { return b.samples.size(); }
  std::uint64_t operator()(const GeneralBlock& b) const {
    return b.data_stream.size() + 4 * b.pilot_stream.size() + symbols_budget(b.pilot_symbols) +
           symbols_budget(b.data_symbols);
  }
  std::uint64_t operator()(const FramedDataBlock& b) const { return b.data.size(); }
  // Catches the block types without an overload of their own. A new type that holds a buffer needs
  // its own overload, or it is charged only the flat 128.
  template <class Other>
  std::uint64_t operator()(const Other&) const {
    return 0;
  }
};

std::uint64_t block_budget(const TapeBlock& block) { return 128 + std::visit(BlockBudget{}, block); }

// Charges one more block to the reader, or refuses it.
std::optional<FormatError> admit(TzxReader& r, std::uint64_t cost) {
  // Runs before the block is pushed, so the list never grows past max_blocks. The cost is added
  // even on refusal, which does no harm as the error ends the parse.
  r.total += cost;
  if (r.blocks.size() >= max_blocks || r.total > max_budget) return fail(format_limit, std::string(msg::tzx_limits));
  return std::nullopt;
}

// Reads block 0x19: a fixed part, then an optional pilot section and an optional data section,
// each a symbol table followed by a stream that refers to it.
std::optional<FormatError> parse_generalized(TzxReader& outer) {
  constexpr std::uint8_t id = 0x19;
  const auto length = take(outer, 4);
  if (!length || left(outer) < *length) return tzx_truncated(id);
  // The block's fields are read inside its own length; whatever they leave is skipped.
  TzxReader r;
  // outer moves past the block at once, so bytes that the fields leave over cannot be taken for
  // the next block.
  r.bytes = outer.bytes.subspan(outer.position, *length);
  outer.position += *length;

  // Covers all seven fields that follow, 2 + 4 + 1 + 1 + 4 + 1 + 1 bytes, so these reads cannot
  // come back empty.
  if (left(r) < 14) return tzx_truncated(id);
  const auto pause = *take(r, 2);
  const auto totp = *take(r, 4);
  const auto npp = static_cast<std::uint8_t>(*take(r, 1));
  // An alphabet size of 0 stands for 256, which does not fit in a byte. The condition has already
  // moved the position, hence the look back by one.
  const std::uint64_t asp = *take(r, 1) == 0 ? 256 : r.bytes[r.position - 1];
  const auto totd = *take(r, 4);
  const auto npd = static_cast<std::uint8_t>(*take(r, 1));
  const std::uint64_t asd = *take(r, 1) == 0 ? 256 : r.bytes[r.position - 1];

  GeneralBlock block;
  block.pause_ms = static_cast<std::uint16_t>(pause);
  const auto read_table = [&](std::uint64_t count, std::uint8_t max_pulses,
                              std::vector<TapeSymbol>& table) -> std::optional<FormatError> {
    if (!read_tzx_symbols(r, count, max_pulses, table)) return tzx_truncated(id);
    for (const TapeSymbol& s : table) {
      // A symbol comes out empty when its first pulse is 0 or the table allows no pulses.
      if (s.pulses.empty()) return fail(format_invalid, std::string(msg::tzx_symbol_without_pulses));
    }
    return std::nullopt;
  };
  // When the count is 0 the symbol table is absent as well, so nothing may be read for it.
  if (totp != 0) {
    if (auto error = read_table(asp, npp, block.pilot_symbols)) return error;
    // An entry is a symbol byte and a 16-bit repeat count. Checking all of them first also bounds
    // the reserve below by the real size of the block.
    if (left(r) < 3 * totp) return tzx_truncated(id);
    block.pilot_stream.reserve(totp);
    for (std::uint64_t i = 0; i < totp; ++i) {
      const auto symbol = static_cast<std::uint8_t>(*take(r, 1));
      const auto repeat = static_cast<std::uint16_t>(*take(r, 2));
      if (symbol >= block.pilot_symbols.size()) return fail(format_invalid, std::string(msg::tzx_symbol_missing));
      block.pilot_stream.push_back({symbol, repeat});
    }
  }
  if (totd != 0) {
    if (auto error = read_table(asd, npd, block.data_symbols)) return error;
    // Finds the smallest k with 2^k >= asd: 2 symbols need 1 bit, 5 need 3 and 256 need 8.
    std::uint8_t k = 0;
    while ((std::uint64_t{1} << k) < asd) ++k;
    // Rounds up to whole bytes: 10 symbols of 3 bits are 30 bits, so 4 bytes.
    const std::uint64_t stream_bytes = (totd * k + 7) / 8;
    auto stream = read_tzx_bytes(r, stream_bytes);
    if (!stream) return tzx_truncated(id);
    block.symbol_count = totd;
    block.bits_per_symbol = k;
    block.data_stream = std::move(*stream);
    // With a power of two every bit pattern names a symbol. Otherwise some do not: 5 symbols take
    // 3 bits, and the values 5 to 7 have no table entry. The block's stream fields must be set
    // before data_symbol can decode them.
    if ((asd & (asd - 1)) != 0) {
      for (std::uint64_t n = 0; n < totd; ++n) {
        if (tape_bits::data_symbol(block, n) >= asd) return fail(format_invalid, std::string(msg::tzx_symbol_missing));
      }
    }
  }
  // Goes to outer, which holds the block list and the budget; r served only to bound the reads.
  return append_tzx_block(outer, std::move(block));
}

std::optional<FormatError> parse_kansas_city(TzxReader& r) {
  constexpr std::uint8_t id = 0x4B;
  const auto length = take(r, 4);
  // The length counts the 12 bytes of fields as well as the data, so a smaller one is refused
  // before 12 is taken off it below.
  if (!length || *length < 12 || left(r) < *length) return tzx_truncated(id);
  FramedDataBlock block;
  block.pause_ms = static_cast<std::uint16_t>(*take(r, 2));
  block.pilot_pulse = static_cast<std::uint16_t>(*take(r, 2));
  block.pilot_count = static_cast<std::uint32_t>(*take(r, 2));
  block.zero_pulse = static_cast<std::uint16_t>(*take(r, 2));
  block.one_pulse = static_cast<std::uint16_t>(*take(r, 2));
  const auto bits = static_cast<std::uint8_t>(*take(r, 1));
  const auto bytes = static_cast<std::uint8_t>(*take(r, 1));
  block.data = *read_tzx_bytes(r, *length - 12);
  if ((bytes & 0x02) != 0) return fail(format_unsupported, std::string(msg::tzx_kcs_config));
  // A nibble cannot hold 16, so 0 stands for it: 0x24 means two pulses for a zero bit and four for
  // a one, 0x04 sixteen and four.
  const auto or_16 = [](unsigned n) { return static_cast<std::uint8_t>(n == 0 ? 16 : n); };
  block.zero_pulses_per_bit = or_16(bits >> 4);
  block.one_pulses_per_bit = or_16(bits & 0x0F);
  // From the top bit down: two bits of leading count, one of leading value, two of trailing count,
  // one of trailing value, one refused above, one for bit order. 0x54 gives one leading 0, two
  // trailing 1s and least significant bit first.
  block.leading_bits = bytes >> 6;
  block.leading_value = (bytes >> 5) & 1;
  block.trailing_bits = (bytes >> 3) & 3;
  block.trailing_value = (bytes >> 2) & 1;
  block.msb_first = bytes & 1;
  return append_tzx_block(r, std::move(block));
}

// Repeats the blocks added since the loop start. They are in the list once already, so a count of
// 5 adds four copies, and a count of 0 or 1 adds none.
std::optional<FormatError> close_loop(TzxReader& r) {
  if (!r.in_loop) return fail(format_invalid, std::string(msg::tzx_loop_end_alone));
  r.in_loop = false;
  if (r.loop_count < 2) return std::nullopt;
  // Fixed before the copying starts, so that the copies are not copied in turn.
  const std::uint64_t end = r.blocks.size();
  for (std::uint32_t copy = 1; copy < r.loop_count; ++copy) {
    for (std::uint64_t i = r.loop_start; i < end; ++i) {
      // Charged before the copy is made, so a hostile loop never allocates past the budget.
      if (auto error = admit(r, block_budget(r.blocks[i]))) return error;
      TapeBlock repeated = r.blocks[i];
      r.blocks.push_back(std::move(repeated));
    }
  }
  return std::nullopt;
}

}  // namespace

FormatError tzx_truncated(std::uint8_t id) {
  return FormatError{format_truncated, fmt::format(msg::tzx_block_truncated, id)};
}

std::optional<std::vector<std::uint8_t>> read_tzx_bytes(TzxReader& reader, std::uint64_t n) {
  if (left(reader) < n) return std::nullopt;
  const auto first = reader.bytes.begin() + static_cast<std::ptrdiff_t>(reader.position);
  reader.position += n;
  return std::vector<std::uint8_t>(first, first + static_cast<std::ptrdiff_t>(n));
}

// Each table row has the same width, a flags byte and max_pulses 16-bit pulses, so two pulses make
// 5 bytes. The check covers the whole table before anything is read or reserved.
bool read_tzx_symbols(TzxReader& reader, std::uint64_t n, std::uint8_t max_pulses, std::vector<TapeSymbol>& out) {
  if (left(reader) < n * (1 + 2 * std::uint64_t{max_pulses})) return false;
  out.reserve(n);
  for (std::uint64_t i = 0; i < n; ++i) {
    TapeSymbol symbol;
    symbol.flags = static_cast<std::uint8_t>(*take(reader, 1) & 0x03);
    bool ended = false;
    for (unsigned j = 0; j < max_pulses; ++j) {
      const auto pulse = static_cast<std::uint16_t>(*take(reader, 2));
      // A zero pulse ends the symbol, but the rest of its row is still read so that the next
      // symbol starts in the right place.
      ended = ended || pulse == 0;
      if (!ended) symbol.pulses.push_back(pulse);
    }
    out.push_back(std::move(symbol));
  }
  return true;
}

// The common way into the list for parsed blocks; close_loop calls admit itself because it must
// charge before it copies.
std::optional<FormatError> append_tzx_block(TzxReader& reader, TapeBlock block) {
  if (auto error = admit(reader, block_budget(block))) return error;
  reader.blocks.push_back(std::move(block));
  return std::nullopt;
}

// Expects the position just after the id byte. An empty result means success, though not that a
// block was added: text and other informational blocks are only skipped, while a loop end may add
// many.
std::optional<FormatError> parse_tzx_block(TzxReader& r, std::uint8_t id) {
  const std::uint64_t start = r.position;
  // Every fixed-size read below is guarded by this check of the block's fixed part.
  const auto need = [&](std::uint64_t n) { return left(r) >= n; };
  const auto truncated = [&]() -> std::optional<FormatError> {
    r.position = start;
    return tzx_truncated(id);
  };
  // Dereferences without a test, so a need() that covers the width must come first.
  const auto u = [&](unsigned width) { return *take(r, width); };
  // A length field followed by that many bytes, skipped.
  const auto skip_counted = [&](unsigned width, std::uint64_t unit = 1) -> std::optional<FormatError> {
    // unit is the size of one counted entry, as in block 0x33, whose one-byte count is of 3-byte
    // entries.
    if (!need(width)) return truncated();
    if (!skip(r, u(width) * unit)) return truncated();
    return std::nullopt;
  };
  // The turbo and pure data blocks end alike: used bits, pause, a 24-bit length and the data.
  const auto data_tail = [&](DataBlock b) -> std::optional<FormatError> {
    // Takes 6 bytes without asking need(); they are part of the 18 and 10 that the two callers
    // check.
    b.used_bits = static_cast<std::uint8_t>(u(1));
    b.pause_ms = static_cast<std::uint16_t>(u(2));
    auto data = read_tzx_bytes(r, u(3));
    if (!data) return truncated();
    b.data = std::move(*data);
    return append_tzx_block(r, std::move(b));
  };
  switch (id) {
    case 0x10: {
      if (!need(4)) return truncated();
      const auto pause = static_cast<std::uint16_t>(u(2));
      auto data = read_tzx_bytes(r, u(2));
      if (!data) return truncated();
      // The block stores only a pause and the data, so the pulse timings have to come from
      // spectrum_rom_block.
      return append_tzx_block(r, spectrum_rom_block(std::move(*data), pause));
    }
    case 0x11: {
      if (!need(18)) return truncated();
      DataBlock b;
      b.pilot_pulse = static_cast<std::uint16_t>(u(2));
      b.sync1 = static_cast<std::uint16_t>(u(2));
      b.sync2 = static_cast<std::uint16_t>(u(2));
      b.zero_pulse = static_cast<std::uint16_t>(u(2));
      b.one_pulse = static_cast<std::uint16_t>(u(2));
      b.pilot_count = static_cast<std::uint16_t>(u(2));
      return data_tail(std::move(b));
    }
    case 0x12: {
      if (!need(4)) return truncated();
      ToneBlock b;
      b.pulse = static_cast<std::uint16_t>(u(2));
      b.count = static_cast<std::uint16_t>(u(2));
      return append_tzx_block(r, b);
    }
    case 0x13: {
      if (!need(1)) return truncated();
      const std::uint64_t n = u(1);
      if (!need(2 * n)) return truncated();
      PulsesBlock b;
      for (std::uint64_t i = 0; i < n; ++i) b.pulses.push_back(static_cast<std::uint16_t>(u(2)));
      return append_tzx_block(r, std::move(b));
    }
    case 0x14: {
      if (!need(10)) return truncated();
      DataBlock b;
      // The file gives no pilot pulse for this block, so the ROM's value is filled in.
      b.pilot_pulse = spectrum_rom_timing.pilot_pulse;
      b.zero_pulse = static_cast<std::uint16_t>(u(2));
      b.one_pulse = static_cast<std::uint16_t>(u(2));
      return data_tail(std::move(b));
    }
    case 0x15: {
      if (!need(8)) return truncated();
      DirectBlock b;
      b.sample_tstates = static_cast<std::uint16_t>(u(2));
      b.pause_ms = static_cast<std::uint16_t>(u(2));
      b.used_bits = static_cast<std::uint8_t>(u(1));
      auto samples = read_tzx_bytes(r, u(3));
      if (!samples) return truncated();
      b.samples = std::move(*samples);
      return append_tzx_block(r, std::move(b));
    }
    case 0x16:
    case 0x17: return skip_counted(4);
    case 0x18:
    case 0x23:
    case 0x26:
    // These ids are known but refused, as skipping them would change what the tape plays; an
    // unknown id is reported as invalid instead.
    case 0x27: return fail(format_unsupported, fmt::format(msg::tzx_block_unsupported, id));
    case 0x19: return parse_generalized(r);
    case 0x20:
      if (!need(2)) return truncated();
      return append_tzx_block(r, PauseBlock{static_cast<std::uint16_t>(u(2))});
    case 0x21: return skip_counted(1);
    case 0x22: return std::nullopt;
    case 0x24:
      if (!need(2)) return truncated();
      // The reader has room for one loop start and one count, so a second start inside a loop is
      // refused.
      if (r.in_loop) return fail(format_invalid, std::string(msg::tzx_nested_loop));
      // The index of the next block to be added, which makes it the first one that close_loop
      // repeats.
      r.loop_start = r.blocks.size();
      r.loop_count = static_cast<std::uint16_t>(u(2));
      r.in_loop = true;
      return std::nullopt;
    case 0x25: return close_loop(r);
    case 0x28: return skip_counted(2);
    case 0x2A:
      if (auto error = skip_counted(4)) return error;
      return append_tzx_block(r, StopBlock{});
    case 0x2B: {
      if (!need(4)) return truncated();
      const std::uint64_t n = u(4);
      // Without at least one byte there is no level to read, and n - 1 below would wrap.
      if (n == 0 || !need(n)) return truncated();
      const std::uint8_t level = u(1) != 0 ? 1 : 0;
      // Cannot fail, as need(n) has covered these bytes; it passes over whatever follows the
      // level.
      skip(r, n - 1);
      return append_tzx_block(r, LevelBlock{level});
    }
    case 0x30: return skip_counted(1);
    case 0x31:
      if (!need(1)) return truncated();
      // Steps over the display time, which comes before the length of the message.
      skip(r, 1);
      return skip_counted(1);
    case 0x32: return skip_counted(2);
    case 0x33: return skip_counted(1, 3);
    case 0x34: return skip(r, 8) ? std::nullopt : truncated();
    case 0x35:
      if (!skip(r, 16)) return truncated();
      return skip_counted(4);
    case 0x40:
      if (!skip(r, 1)) return truncated();
      return skip_counted(3);
    case 0x4B: return parse_kansas_city(r);
    // 0x5A is the letter Z, so this is the header of another TZX file joined on. Its other seven
    // signature bytes and two version bytes are skipped, and its blocks are read as part of this
    // tape.
    case 0x5A: return skip(r, 9) ? std::nullopt : truncated();
    default: return fail(format_invalid, fmt::format(msg::tzx_block_unknown, id));
  }
}

TapeReadResult read_tzx(std::span<const std::uint8_t> bytes, std::string_view /*name*/) {
  // Eight signature bytes and two version bytes. The comparison and the version check below index
  // the bytes without looking at the size again.
  if (bytes.size() < 10) return std::unexpected(FormatError{format_truncated, std::string(msg::tzx_header_truncated)});
  if (!std::equal(signature.begin(), signature.end(), bytes.begin())) {
    return std::unexpected(FormatError{format_invalid, std::string(msg::tzx_no_signature)});
  }
  // Only the major version decides; any minor version is accepted.
  if (bytes[8] != 1) {
    return std::unexpected(FormatError{format_unsupported, fmt::format(msg::tzx_version, bytes[8], bytes[9])});
  }
  TzxReader reader;
  reader.bytes = bytes;
  reader.position = 10;
  // Each pass takes at least the id byte, so the loop ends. The first error discards the blocks
  // read so far.
  while (reader.position < bytes.size()) {
    const std::uint8_t id = bytes[reader.position++];
    if (auto error = parse_tzx_block(reader, id)) return std::unexpected(std::move(*error));
  }
  if (reader.in_loop) return std::unexpected(FormatError{format_invalid, std::string(msg::tzx_loop_open)});
  return std::move(reader.blocks);
}

namespace {

// Loaded bytes are kept unchanged and new blocks follow straight after them, so they must end on a
// block boundary. With nothing loaded, a header for version 1.20 is made.
std::vector<std::uint8_t> start_file(std::span<const std::uint8_t> loaded) {
  if (!loaded.empty()) return {loaded.begin(), loaded.end()};
  std::vector<std::uint8_t> out(signature.begin(), signature.end());
  out.push_back(1);
  out.push_back(20);
  return out;
}

// Keeps the low 24 bits and drops the rest, so the caller must limit the value. 0x012345 becomes
// 0x45, 0x23, 0x01.
void append_u24_le(std::vector<std::uint8_t>& out, std::uint64_t value) {
  sdk::append_u16_le(out, static_cast<std::uint16_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 16));
}

}  // namespace

TapeWriteResult write_tzx(std::span<const std::uint8_t> loaded, std::span<const DataBlock> blocks) {
  // Block 0x10 has no fields for pulse timings, so the blocks are checked before any output is
  // built.
  if (auto error = check_rom_blocks(blocks, ".tzx")) return std::unexpected(std::move(*error));
  std::vector<std::uint8_t> out = start_file(loaded);
  for (const DataBlock& b : blocks) {
    out.push_back(0x10);
    sdk::append_u16_le(out, b.pause_ms);
    sdk::append_u16_le(out, static_cast<std::uint16_t>(b.data.size()));
    out.insert(out.end(), b.data.begin(), b.data.end());
  }
  return out;
}

TapeWriteResult write_cpc_tzx(std::span<const std::uint8_t> loaded, std::span<const DataBlock> blocks) {
  std::vector<std::uint8_t> out = start_file(loaded);
  for (const DataBlock& b : blocks) {
    // The length field has 24 bits, so a bigger block would be recorded with a wrong length and
    // throw off the reading of all that follows.
    if (b.data.size() > 0xFFFFFF) {
      return std::unexpected(FormatError{format_limit, fmt::format(msg::tzx_block_too_big, b.data.size())});
    }
    out.push_back(0x11);
    // Block 0x11 stores its own timings. The order of these fields, and of used bits, pause and
    // length after them, must match case 0x11 and data_tail in parse_tzx_block.
    for (const std::uint16_t field : {b.pilot_pulse, b.sync1, b.sync2, b.zero_pulse, b.one_pulse, b.pilot_count}) {
      sdk::append_u16_le(out, field);
    }
    out.push_back(b.used_bits);
    sdk::append_u16_le(out, b.pause_ms);
    append_u24_le(out, b.data.size());
    out.insert(out.end(), b.data.begin(), b.data.end());
  }
  return out;
}

}  // namespace plena::media
