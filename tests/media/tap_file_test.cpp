/*
 * Feeds hand-made byte vectors to the Spectrum and Ace .tap readers and writers and compares the
 * blocks, timings, error codes and messages they give. In both layouts a block is a 16-bit
 * little-endian length followed by its bytes. A Spectrum block stores its flag byte; an Ace block
 * does not, so the Ace reader puts a flag in front of the data and the Ace writer takes it off.
 * The writer tests build their blocks through rom_block.
 */
#include "media/tap_file.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace plena::media {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Both accesses are checked: a missing index or a block of another type throws, which fails the
// test instead of reading a wrong object.
const DataBlock& data_block(const Tape& tape, std::size_t i) { return std::get<DataBlock>(tape.at(i)); }

struct FailCase {
  TapeReader reader;
  Bytes bytes;
  std::int32_t code;
  std::string message;
};

TEST(TapFile, Failures) {
  // The first block is whole (length 2: 0xFF 0xAA). The second declares 100 bytes and gets 50, so
  // the error must name block 2: the messages count blocks from 1.
  Bytes short_second{2, 0, 0xFF, 0xAA, 100, 0};
  short_second.resize(short_second.size() + 50, 0x11);
  const FailCase cases[] = {
      {&read_tap, {}, format_invalid, ".tap vacio"},
      {&read_tap, {7}, format_truncated, ".tap: largo de bloque cortado"},
      {&read_tap, {1, 0, 0xFF, 3}, format_truncated, ".tap: largo de bloque cortado"},
      {&read_tap, {3, 0, 0xFF}, format_truncated, ".tap: bloque 1 truncado"},
      {&read_tap, short_second, format_truncated, ".tap: bloque 2 truncado"},
      {&read_ace_tap, {}, format_invalid, ".tap vacio"},
      {&read_ace_tap, {1}, format_truncated, ".tap: largo de bloque cortado"},
      {&read_ace_tap, short_second, format_truncated, ".tap: bloque 2 truncado"},
  };
  // The result is asserted to be a failure first, because error() may be called only when there is
  // no value.
  for (const FailCase& c : cases) {
    const auto result = c.reader(c.bytes, "x.tap");
    ASSERT_FALSE(result) << c.message;
    EXPECT_EQ(result.error().code, c.code);
    EXPECT_EQ(result.error().message, c.message);
  }
}

TEST(TapFile, TooManyBlocks) {
  // 1,000,001 empty blocks: 2 bytes each.
  const Bytes bytes(2 * 1'000'001, 0);
  for (TapeReader reader : {&read_tap, &read_ace_tap}) {
    const auto result = reader(bytes, "x.tap");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, format_limit);
    EXPECT_EQ(result.error().message, ".tap: supera los limites de bloques o de datos");
  }
  // Exactly 1,000,000 blocks still pass, so the limit itself is inclusive.
  const Bytes limit(2 * 1'000'000, 0);
  EXPECT_EQ(read_tap(limit, "")->size(), 1'000'000u);
}

TEST(TapFile, TooMuchData) {
  // 1025 blocks of 65,535 bytes pass 64 MiB with the last one.
  Bytes bytes;
  const Bytes block(2 + 65535, 0xFF);  // the length field 0xFFFF and its bytes
  for (int i = 0; i < 1025; ++i) bytes.insert(bytes.end(), block.begin(), block.end());
  const auto result = read_tap(bytes, "");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, ".tap: supera los limites de bloques o de datos");
  // Without its last block the tape has 1024 * 65,535 = 67,107,840 bytes, 1024 below 64 MiB, and
  // is accepted.
  bytes.erase(bytes.end() - static_cast<std::ptrdiff_t>(block.size()), bytes.end());
  EXPECT_EQ(read_tap(bytes, "")->size(), 1024u);
}

TEST(TapFile, SpectrumBlocksGetTheRomTiming) {
  // Three blocks: an empty one, one with flag 0x00 and one with flag 0xFF. Flag 0x00 gets the long
  // pilot of 8063 pulses; the empty block has no flag and gets the short one of 3223, like the
  // 0xFF block.
  const auto tape = read_tap(Bytes{0, 0, 2, 0, 0x00, 3, 2, 0, 0xFF, 0x42}, "");
  ASSERT_TRUE(tape);
  ASSERT_EQ(tape->size(), 3u);
  const DataBlock& empty = data_block(*tape, 0);
  EXPECT_TRUE(empty.data.empty());
  EXPECT_EQ(empty.pilot_count, 3223);
  EXPECT_EQ(data_block(*tape, 1).pilot_count, 8063);
  const DataBlock& data = data_block(*tape, 2);
  EXPECT_EQ(data.pilot_count, 3223);
  EXPECT_EQ(data.data, (Bytes{0xFF, 0x42}));
  for (const TapeBlock& block : *tape) {
    const DataBlock& b = std::get<DataBlock>(block);
    EXPECT_EQ(b.pilot_pulse, 2168);
    EXPECT_EQ(b.sync1, 667);
    EXPECT_EQ(b.sync2, 735);
    EXPECT_EQ(b.zero_pulse, 855);
    EXPECT_EQ(b.one_pulse, 1710);
    EXPECT_EQ(b.used_bits, 8);
    EXPECT_EQ(b.pause_ms, 1000);
    EXPECT_TRUE(b.rom_timing);
  }
}

TEST(TapFile, AceBlocksGetTheirFlagAndTiming) {
  Bytes bytes{26, 0};
  // Growing from 2 to 28 bytes adds the 26 bytes that the length announces. That length makes the
  // block a header: it comes back as 27 bytes starting with flag 0x00, while the 3-byte block
  // after it gets 0xFF.
  bytes.resize(28, 0x20);
  bytes.insert(bytes.end(), {3, 0, 1, 2, 3});
  const auto tape = read_ace_tap(bytes, "");
  ASSERT_TRUE(tape);
  const DataBlock& header = data_block(*tape, 0);
  EXPECT_EQ(header.data.size(), 27u);
  EXPECT_EQ(header.data[0], 0x00);
  EXPECT_EQ(header.pilot_count, 8192);
  const DataBlock& data = data_block(*tape, 1);
  EXPECT_EQ(data.data, (Bytes{0xFF, 1, 2, 3}));
  EXPECT_EQ(data.pilot_count, 1024);
  for (const DataBlock* b : {&header, &data}) {
    EXPECT_EQ(b->pilot_pulse, 2166);
    EXPECT_EQ(b->sync1, 647);
    EXPECT_EQ(b->sync2, 852);
    EXPECT_EQ(b->zero_pulse, 863);
    EXPECT_EQ(b->one_pulse, 1713);
    EXPECT_EQ(b->pause_ms, 1000);
    EXPECT_TRUE(b->rom_timing);
  }
}

DataBlock rom_block(Bytes data) { return spectrum_rom_block(std::move(data), 1000); }

TEST(TapFile, WritersAppendToTheLoadedBytes) {
  const Bytes loaded{1, 0, 0xFF};
  const DataBlock blocks[] = {rom_block({0x00, 1, 2}), rom_block({})};
  // The loaded block stays in front untouched. Then come 3, 0 and the three bytes of the first
  // block, and just 0, 0 for the empty one, which this writer accepts.
  EXPECT_EQ(*write_tap(loaded, blocks), (Bytes{1, 0, 0xFF, 3, 0, 0x00, 1, 2, 0, 0}));
  EXPECT_EQ(*write_tap({}, {}), Bytes{});

  Bytes header(27, 0x41);
  header[0] = 0x00;
  const DataBlock ace[] = {rom_block(header)};
  const auto written = write_ace_tap({}, ace);
  ASSERT_TRUE(written);
  ASSERT_EQ(written->size(), 28u);
  EXPECT_EQ((*written)[0], 26);
  // The tape read here is a temporary that lives until the end of the statement, so the reference
  // from data_block must not be kept beyond it.
  EXPECT_EQ(data_block(*read_ace_tap(*written, ""), 0).data, header);
  // The file keeps no flag: a 26-byte data block comes back as a header.
  header[0] = 0xFF;
  const DataBlock flagged[] = {rom_block(header)};
  EXPECT_EQ(data_block(*read_ace_tap(*write_ace_tap({}, flagged), ""), 0).data[0], 0x00);
}

TEST(TapFile, WriterRefusals) {
  DataBlock turbo = rom_block({0xFF});
  turbo.rom_timing = false;
  // One byte more than the 16-bit length field can express.
  const DataBlock big = rom_block(Bytes(65536, 0));
  const DataBlock empty = rom_block({});
  struct Case {
    TapeWriter writer;
    std::vector<DataBlock> blocks;
    std::int32_t code;
    std::string message;
  };
  const Case cases[] = {
      {&write_tap,
       {rom_block({1}), turbo},
       format_unsupported,
       ".tap: solo se agregan bloques con los tiempos de la ROM"},
      {&write_tap, {big, turbo}, format_limit, ".tap: un bloque de 65536 bytes no entra en el formato"},
      {&write_ace_tap, {turbo}, format_unsupported, ".tap: solo se agregan bloques con los tiempos de la ROM"},
      {&write_ace_tap, {big}, format_limit, ".tap: un bloque de 65536 bytes no entra en el formato"},
      {&write_ace_tap, {rom_block({0xFF, 1}), empty}, format_unsupported, ".tap: un bloque sin bandera"},
  };
  // The big block stands before the turbo one in the second case, and its size is what gets
  // reported. The Ace writer refuses 65,536 bytes too, though it would store one less without the
  // flag, and it refuses an empty block, which has no flag to take off.
  for (const Case& c : cases) {
    const auto result = c.writer(Bytes{1, 0, 0xFF}, c.blocks);
    ASSERT_FALSE(result) << c.message;
    EXPECT_EQ(result.error().code, c.code);
    EXPECT_EQ(result.error().message, c.message);
  }
  EXPECT_EQ(check_rom_blocks(std::vector<DataBlock>{turbo}, ".tzx")->message,
            ".tzx: solo se agregan bloques con los tiempos de la ROM");
  // No value means that the blocks are accepted; 65,535 bytes is the largest size that fits.
  EXPECT_FALSE(check_rom_blocks(std::vector<DataBlock>{rom_block(Bytes(65535, 0))}, ".tap"));
}

}  // namespace
}  // namespace plena::media
