/*
 * Checks the conversion between .cas files and tape blocks in both directions. Reading looks for
 * each CAS_HEADER, takes the bytes up to the next one as a block and turns it into a pause
 * followed by framed data, with lengths that depend on whether the block is a file header or its
 * contents. Writing appends blocks to an already loaded file. Files are built with add_block and
 * kind_header, and the results are compared through expect_shape.
 */
#include "media/cas_tape.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace plena::media {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Adds no padding, so a header lands wherever the file happens to end; the tests of unaligned
// files rely on that.
void add_block(Bytes& file, const Bytes& data) {
  file.insert(file.end(), CAS_HEADER.begin(), CAS_HEADER.end());
  file.insert(file.end(), data.begin(), data.end());
}

// Ten copies of the kind byte and a six-character name make the 16 bytes that the expected shapes
// give for a file header.
Bytes kind_header(std::uint8_t byte) {
  Bytes header(10, byte);
  header.insert(header.end(), {'N', 'O', 'M', 'B', 'R', 'E'});
  return header;
}

struct Shape {
  std::uint16_t pause;
  std::uint32_t pilot;  // 0 for a pause block
  std::size_t bytes;
};

void expect_shape(const Tape& tape, const std::vector<Shape>& shapes) {
  // Every block of the file gives two tape entries, the pause at 2i and the data at 2i + 1. The
  // size is asserted first because the loop indexes by it.
  ASSERT_EQ(tape.size(), shapes.size() * 2);
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    EXPECT_EQ(std::get<PauseBlock>(tape[2 * i]).ms, shapes[i].pause) << i;
    const auto& framed = std::get<FramedDataBlock>(tape[2 * i + 1]);
    EXPECT_EQ(framed.pilot_count, shapes[i].pilot) << i;
    EXPECT_EQ(framed.data.size(), shapes[i].bytes) << i;
  }
}

TEST(CasTape, BasicFileIsHeaderAndData) {
  Bytes file;
  add_block(file, kind_header(0xD3));
  add_block(file, {1, 2, 3});
  const auto tape = read_cas(file, "");
  ASSERT_TRUE(tape);
  expect_shape(*tape, {{2000, 32000, 16}, {1000, 8000, 3}});
  const auto& framed = std::get<FramedDataBlock>((*tape)[1]);
  // Both bits last nearly the same: a zero is 2 × 467 = 934 and a one is 4 × 234 = 936.
  EXPECT_EQ(framed.pilot_pulse, 234);
  EXPECT_EQ(framed.zero_pulse, 467);
  EXPECT_EQ(framed.one_pulse, 234);
  EXPECT_EQ(framed.zero_pulses_per_bit, 2);
  EXPECT_EQ(framed.one_pulses_per_bit, 4);
  EXPECT_EQ(framed.leading_bits, 1);
  EXPECT_EQ(framed.leading_value, 0);
  EXPECT_EQ(framed.trailing_bits, 2);
  EXPECT_EQ(framed.trailing_value, 1);
  EXPECT_EQ(framed.msb_first, 0);
  // The silence is a block of its own before the data, so the data block carries none.
  EXPECT_EQ(framed.pause_ms, 0);
}

TEST(CasTape, Layouts) {
  struct Case {
    const char* what;
    Bytes file;
    std::vector<Shape> shapes;
  };
  Bytes garbage{9, 9, 9};  // the header lands at offset 3
  add_block(garbage, kind_header(0xD0));
  add_block(garbage, {7});
  // After an 0xEA header, blocks count as data until one holds 0x1A; only then can the next block
  // be a file header again.
  Bytes ascii;
  add_block(ascii, kind_header(0xEA));
  add_block(ascii, {'A'});
  add_block(ascii, {'B', 0x1A});
  add_block(ascii, kind_header(0xEA));  // a new file after the end of text
  add_block(ascii, {0x1A});
  // With no known kind, each block gets the long pause and pilot of a file header, even when it is
  // empty.
  Bytes unknown;
  add_block(unknown, {1, 2});
  add_block(unknown, {});
  const Case cases[] = {
      {"garbage before an unaligned header", garbage, {{2000, 32000, 16}, {1000, 8000, 1}}},
      {"ascii files end at 0x1A",
       ascii,
       {{2000, 32000, 16}, {1000, 8000, 1}, {1000, 8000, 2}, {2000, 32000, 16}, {1000, 8000, 1}}},
      {"blocks of no known kind stand alone", unknown, {{2000, 32000, 2}, {2000, 32000, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto tape = read_cas(c.file, "");
    ASSERT_TRUE(tape);
    expect_shape(*tape, c.shapes);
  }
}

TEST(CasTape, Failures) {
  const auto zeros = read_cas(Bytes(64, 0), "");
  ASSERT_FALSE(zeros);
  EXPECT_EQ(zeros.error().code, format_invalid);
  EXPECT_EQ(zeros.error().message, ".cas: no tiene ningun bloque");
  EXPECT_EQ(read_cas({}, "").error().message, ".cas: no tiene ningun bloque");

  // One byte over 64 MiB. The size is what gets reported, although these zeros hold no block
  // either.
  const auto huge = read_cas(Bytes(67'108'865, 0), "");
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().code, format_limit);
  EXPECT_EQ(huge.error().message, ".cas: supera el limite de datos");
}

TEST(CasTape, HeadersAfterAnAsciiHeaderStopAtTheBlockLimit) {
  Bytes file;
  // Empty blocks never hold 0x1A, so the text file stays open throughout. With the header there
  // are 600,001 blocks, two tape entries each.
  add_block(file, kind_header(0xEA));
  // 600,000 empty blocks back to back: 1,200,002 blocks if nothing stopped them.
  for (int i = 0; i < 600'000; ++i) add_block(file, {});
  const auto tape = read_cas(file, "");
  ASSERT_FALSE(tape);
  EXPECT_EQ(tape.error().code, format_limit);
  EXPECT_EQ(tape.error().message, ".cas: supera el limite de bloques");
}

TEST(CasTape, WriterAlignsHeaders) {
  DataBlock block;
  block.data = {1, 2, 3};
  const DataBlock blocks[] = {block};
  // 13 loaded bytes are padded with three zeros to 16; the 8-byte header ends at 24 and three data
  // bytes give 27.
  const Bytes loaded(13, 0xEE);
  const auto written = write_cas(loaded, blocks);
  ASSERT_TRUE(written);
  ASSERT_EQ(written->size(), 27u);
  EXPECT_EQ(Bytes(written->begin() + 13, written->begin() + 16), (Bytes{0, 0, 0}));
  EXPECT_TRUE(std::equal(CAS_HEADER.begin(), CAS_HEADER.end(), written->begin() + 16));
  EXPECT_EQ(Bytes(written->begin() + 24, written->end()), (Bytes{1, 2, 3}));
  // Reading back skips the 0xEE bytes and the padding as garbage, so entry 1 is the written data.
  EXPECT_EQ(std::get<FramedDataBlock>(read_cas(*written, "")->at(1)).data, (Bytes{1, 2, 3}));

  DataBlock big;
  // 16 padded bytes, the 8-byte header and this data add up to one byte over the limit; without
  // that byte the file fits exactly.
  big.data.resize(67'108'864 - 8 - 16 + 1);
  const DataBlock too_big[] = {big};
  const auto refused = write_cas(loaded, too_big);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, ".cas: supera el limite de datos");
  big.data.pop_back();
  const DataBlock fits[] = {big};
  EXPECT_TRUE(write_cas(loaded, fits));
}

TEST(CasTape, HeaderKind) {
  // Ten equal bytes are needed: nine give 0, and so does a tenth that differs, even if it belongs
  // to another kind.
  const std::pair<Bytes, int> cases[] = {
      {Bytes(10, 0xD0), 3}, {Bytes(9, 0xD0), 0},  {Bytes(12, 0xD3), 1},
      {Bytes(10, 0xEA), 2}, {Bytes(10, 0x00), 0}, {{0xD0, 0xD0, 0xD0, 0xD0, 0xD0, 0xD0, 0xD0, 0xD0, 0xD0, 0xD3}, 0},
  };
  for (const auto& [bytes, kind] : cases) EXPECT_EQ(msx_tape_header_kind(bytes), kind);
}

}  // namespace
}  // namespace plena::media
