/*
 * Fixes the byte layout of saved state blocks and the error rules of the two classes that handle
 * them. StateWriter collects named, versioned blocks and hands over the bytes in finish;
 * StateReader walks the same sequence, and its caller must ask for the same blocks and fields in
 * the same order, because fields carry no tags. Both remember the first error and report it from
 * finish, so callers can run a whole script of calls without checking each one. The helpers here
 * build sound bytes through the writer, and the reader tests then damage or misread them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sdk/bytes.hpp"
#include "sdk/state_reader.hpp"
#include "sdk/state_writer.hpp"

namespace plena::sdk {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes finished(StateWriter& writer) {
  auto bytes = writer.finish();
  // The error text is evaluated when the check fails, so a good result is not asked for its error.
  // The check does not stop the test, hence the empty fallback instead of reading a value that is
  // absent.
  EXPECT_TRUE(bytes.has_value()) << bytes.error();
  return bytes.value_or(Bytes{});
}

TEST(AppendLe, LeastSignificantByteFirst) {
  Bytes out{0xEE};
  append_u32_le(out, 0x11223344);
  append_u16_le(out, 0xA1B2);
  append_u64_le(out, 0x0102030405060708);
  // The initial 0xEE must survive: the functions add at the end and do not overwrite. Mixed widths
  // follow each other without padding.
  EXPECT_EQ(out, (Bytes{0xEE, 0x44, 0x33, 0x22, 0x11, 0xB2, 0xA1, 8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST(StateWriter, EmptyBlockHeader) {
  StateWriter writer;
  writer.begin_block("test", 2);
  writer.end_block();
  // A header is the name length in one byte, the name, the version in two bytes and the payload
  // size in four: 1 + 4 + 2 + 4 = 11 bytes.
  EXPECT_EQ(finished(writer), (Bytes{0x04, 0x74, 0x65, 0x73, 0x74, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

TEST(StateWriter, EmptyStateIsNoBytes) {
  StateWriter writer;
  // There is no overall header or end mark, so a writer without blocks succeeds with nothing.
  EXPECT_EQ(finished(writer), Bytes{});
}

TEST(StateWriter, EveryFieldEncodingInTwoBlocks) {
  StateWriter writer;
  writer.begin_block("z80", 1);
  writer.put_u8(0x12);
  writer.put_u16(0x3456);
  writer.put_u32(0x789ABCDE);
  writer.put_u64(0x0102030405060708);
  writer.put_bool(true);
  writer.put_i16(-2);
  const Bytes ram{0xAA, 0xBB};
  writer.put_bytes(ram);
  writer.end_block();
  writer.begin_block("ula", 3);
  writer.end_block();
  // The size field 0x14 counts the payload alone: 1 + 2 + 4 + 8 + 1 + 2 + 2 = 20. The value -2 is
  // stored in two's complement as FE FF, and put_bytes adds no length of its own, so a reader must
  // already know how many bytes to take.
  EXPECT_EQ(finished(writer), (Bytes{0x03, 'z',  '8',  '0',  0x01, 0x00, 0x14, 0x00, 0x00, 0x00,                    //
                                     0x12, 0x56, 0x34, 0xDE, 0xBC, 0x9A, 0x78,                                      //
                                     8,    7,    6,    5,    4,    3,    2,    1,    0x01, 0xFE, 0xFF, 0xAA, 0xBB,  //
                                     0x03, 'u',  'l',  'a',  0x03, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

// The block of the test-pattern machine right after it is made: tick, frame, seed and
// buttons zero, a 440 Hz tone, both axes -1, the mouse at 160,120.
TEST(StateWriter, TestPatternBlockAfterCreate) {
  StateWriter writer;
  writer.begin_block("test", 2);
  writer.put_u64(0);
  writer.put_u64(0);
  // Appending straight to the writer's buffer must count towards the block size just as the put
  // calls do.
  append_u32_le(writer.bytes(), 0);
  writer.put_u64(0);
  append_u32_le(writer.bytes(), 440);
  append_u32_le(writer.bytes(), 0);
  writer.put_bool(false);
  writer.put_i16(-1);
  writer.put_i16(-1);
  writer.put_i32(160);
  writer.put_i32(120);
  writer.put_bool(false);
  writer.end_block();
  // The size 0x32 is 50: 8 + 8 + 4 + 8 + 4 + 4 + 1 + 2 + 2 + 4 + 4 + 1. With the 11-byte header
  // that makes the 61 bytes checked below.
  Bytes expected{0x04, 0x74, 0x65, 0x73, 0x74, 0x02, 0x00, 0x32, 0x00, 0x00, 0x00};
  // The first four fields, 8 + 8 + 4 + 8 bytes, are zero. Then comes 440 as 0x01B8, and the next
  // five zeros are a 32-bit field and a boolean.
  expected.insert(expected.end(), 28, 0x00);
  expected.insert(expected.end(), {0xB8, 0x01, 0x00, 0x00});
  expected.insert(expected.end(), 5, 0x00);
  expected.insert(expected.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xA0, 0x00, 0x00, 0x00, 0x78, 0x00, 0x00, 0x00, 0x00});
  const Bytes bytes = finished(writer);
  EXPECT_EQ(bytes.size(), 61u);
  EXPECT_EQ(bytes, expected);
}

TEST(StateWriter, NameOf255BytesIsAccepted) {
  StateWriter writer;
  // The longest name that the one-byte length can describe; 256 is refused in the error cases
  // below.
  writer.begin_block(std::string(255, 'n'), 0);
  writer.end_block();
  const Bytes bytes = finished(writer);
  ASSERT_EQ(bytes.size(), 1u + 255 + 2 + 4);
  EXPECT_EQ(bytes[0], 255);
}

// A script of calls for a fresh writer and the text that finish must then return.
struct WriterCase {
  const char* what;
  std::function<void(StateWriter&)> script;
  std::string error;
};

TEST(StateWriter, ErrorsAndTheFirstOneWins) {
  const std::string long_name(256, 'x');
  const WriterCase cases[] = {
      {"name of 256 bytes", [&](StateWriter& w) { w.begin_block(long_name, 1); },
       "nombre de bloque invalido: '" + long_name + "'"},
      {"empty name", [](StateWriter& w) { w.begin_block("", 1); }, "nombre de bloque invalido: ''"},
      {"block inside a block",
       [](StateWriter& w) {
         w.begin_block("z80", 1);
         w.begin_block("ula", 1);
       },
       "bloque 'ula' abierto dentro de otro bloque"},
      {"end without begin", [](StateWriter& w) { w.end_block(); }, "end_block sin begin_block"},
      {"last block left open", [](StateWriter& w) { w.begin_block("tape", 1); }, "falta end_block del ultimo bloque"},
      {"first error wins",
       [](StateWriter& w) {
         // Four mistakes in a row, of which the first must be the one reported.
         w.end_block();
         w.begin_block("", 1);
         w.begin_block("a", 1);
         w.begin_block("b", 1);
       },
       "end_block sin begin_block"},
      {"block operations stop after an error",
       [](StateWriter& w) {
         w.begin_block("a", 1);
         w.begin_block("b", 1);
         // The second end_block would have no open block to close, yet the nesting error from
         // before must stay.
         w.end_block();
         w.end_block();
       },
       "bloque 'b' abierto dentro de otro bloque"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StateWriter writer;
    c.script(writer);
    writer.put_u32(7);  // bytes after an error are dropped with the result
    const auto result = writer.finish();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.error);
  }
}

// Shared input for the reader: a z80 block with 3 payload bytes and a ula block with 1. With two
// 10-byte headers that is 24 bytes, and the reader cases depend on these sizes.
Bytes two_blocks() {
  StateWriter writer;
  writer.begin_block("z80", 1);
  writer.put_u16(0xBEEF);
  writer.put_bool(true);
  writer.end_block();
  writer.begin_block("ula", 3);
  writer.put_u8(9);
  writer.end_block();
  return finished(writer);
}

TEST(StateReader, ReadsBackWhatTheWriterWrote) {
  StateWriter writer;
  writer.begin_block("z80", 1);
  writer.put_u8(0x12);
  writer.put_u16(0x3456);
  writer.put_u32(0x789ABCDE);
  writer.put_u64(0x0102030405060708);
  writer.put_bool(true);
  writer.put_i8(-3);
  writer.put_i16(-2);
  writer.put_i32(-100000);
  writer.put_i64(-5000000000);
  const Bytes ram{0xAA, 0xBB, 0xCC};
  writer.put_bytes(ram);
  writer.end_block();
  writer.begin_block("ula", 3);
  writer.end_block();
  const Bytes bytes = finished(writer);

  StateReader reader(bytes);
  std::uint8_t u8 = 0;
  std::uint16_t u16 = 0;
  std::uint32_t u32 = 0;
  std::uint64_t u64 = 0;
  bool flag = false;
  std::int8_t i8 = 0;
  std::int16_t i16 = 0;
  std::int32_t i32 = 0;
  std::int64_t i64 = 0;
  // The destination's length decides how many bytes are read, so it must equal the length that was
  // written.
  Bytes back(3);
  reader.begin_block("z80", 1);
  reader.read_u8("a", u8);
  reader.read_u16("b", u16);
  reader.read_u32("c", u32);
  reader.read_u64("d", u64);
  reader.read_bool("e", flag);
  reader.read_i8("f", i8);
  reader.read_i16("g", i16);
  reader.read_i32("h", i32);
  reader.read_i64("i", i64);
  reader.read_bytes("ram", back);
  reader.end_block();
  reader.begin_block("ula", 3);
  reader.end_block();
  // Success needs both blocks closed and no bytes left over, not just readable fields.
  ASSERT_TRUE(reader.finish().has_value()) << reader.finish().error();
  EXPECT_EQ(u8, 0x12);
  EXPECT_EQ(u16, 0x3456);
  EXPECT_EQ(u32, 0x789ABCDEu);
  EXPECT_EQ(u64, 0x0102030405060708u);
  EXPECT_TRUE(flag);
  EXPECT_EQ(i8, -3);
  EXPECT_EQ(i16, -2);
  EXPECT_EQ(i32, -100000);
  // This value does not fit in 32 bits, so it shows that the upper half and the sign both survive.
  EXPECT_EQ(i64, -5000000000);
  EXPECT_EQ(back, ram);
}

TEST(StateReader, EmptyDataIsAnEmptyState) {
  StateReader reader({});
  EXPECT_TRUE(reader.finish().has_value());
}

TEST(StateReader, FieldsReadInPlaceByTheCaller) {
  const Bytes bytes = two_blocks();
  StateReader reader(bytes);
  reader.begin_block("z80", 1);
  // The load below reads two bytes through a bare pointer with no bound of its own, so the length
  // must be checked first.
  ASSERT_GE(reader.remaining().size(), 2u);
  EXPECT_EQ(load_u16_le(reader.remaining().data()), 0xBEEF);
  // Reading in place does not move the reader. The caller must step over the 2-byte word and the
  // 1-byte flag, or end_block would see a block of another size.
  reader.advance(3);
  reader.end_block();
  reader.begin_block("ula", 3);
  reader.advance(1);
  reader.end_block();
  EXPECT_TRUE(reader.finish().has_value());
}

// Input bytes, a script of calls and the text that finish must return.
struct ReaderCase {
  const char* what;
  Bytes data;
  std::function<void(StateReader&)> script;
  std::string error;
};

Bytes block_bytes(std::string_view name, std::uint16_t version, const Bytes& payload) {
  StateWriter writer;
  writer.begin_block(name, version);
  writer.put_bytes(payload);
  writer.end_block();
  return finished(writer);
}

TEST(StateReader, ErrorsAndTheFirstOneWins) {
  const Bytes good = two_blocks();
  Bytes stray = good;
  stray.push_back(0x00);
  Bytes truncated_payload = block_bytes("spectrum", 8, {1, 2, 3, 4});
  // The header still promises 4 payload bytes but 3 remain, which begin_block must notice before a
  // field is read.
  truncated_payload.pop_back();
  const Bytes partial_header = {0x04, 't', 'e'};
  const Bytes bad_flag = block_bytes("test", 2, {0x02});
  // A damaged state: a name of 255 bytes 0xFF, then a version and a size.
  Bytes garbage_name(1 + 255 + 2 + 4, 0xFF);
  std::string escaped_ff;
  // A name from the data is shown up to 32 bytes, each unprintable one as four characters, and
  // then cut with "...".
  for (int i = 0; i < 32; ++i) escaped_ff += "\\xff";
  // The name holds seven bytes, among them an escape character and a backslash. The backslash is
  // doubled in the message, so it cannot be confused with the start of an escaped byte.
  const Bytes control_name = block_bytes(std::string_view("a\x01\\\x1b[2J", 7), 1, {});

  // Reads exactly the three payload bytes of the z80 block in two_blocks, for cases whose error
  // must come later.
  auto read_z80 = [](StateReader& r) {
    std::uint16_t w = 0;
    bool b = false;
    r.begin_block("z80", 1);
    r.read_u16("pc", w);
    r.read_bool("iff1", b);
    r.end_block();
  };
  auto read_ula = [](StateReader& r) {
    std::uint8_t v = 0;
    r.begin_block("ula", 3);
    r.read_u8("border", v);
    r.end_block();
  };

  // The order matters where one input could give several errors: a block's name is checked before
  // its version and size. A boolean accepts 0 and 1, so a byte of 2 counts as an unreadable field.
  // Data that ends before or inside a header gives the same text as no data at all.
  const ReaderCase cases[] = {
      {"another version", block_bytes("spectrum", 8, {}), [](StateReader& r) { r.begin_block("spectrum", 9); },
       "estado incompatible: bloque 'spectrum' version 8 (este programa usa la 9)"},
      {"another block", good, [](StateReader& r) { r.begin_block("ula", 3); },
       "estado incompatible: se esperaba el bloque 'ula' y hay 'z80'"},
      // Names from the file reach the terminal escaped and cut short.
      {"garbage block name", garbage_name, [](StateReader& r) { r.begin_block("ula", 3); },
       "estado incompatible: se esperaba el bloque 'ula' y hay '" + escaped_ff + "...'"},
      {"control bytes in the name", control_name, [](StateReader& r) { r.begin_block("ula", 3); },
       "estado incompatible: se esperaba el bloque 'ula' y hay 'a\\x01\\\\\\x1b[2J'"},
      {"flag byte of 2", bad_flag,
       [](StateReader& r) {
         bool b = false;
         r.begin_block("test", 2);
         r.read_bool("level_high", b);
       },
       "estado incompleto: bloque 'test', campo 'level_high'"},
      {"block read one byte short", good,
       [](StateReader& r) {
         std::uint16_t w = 0;
         r.begin_block("z80", 1);
         // Two of the three payload bytes are read, so end_block finds the position short of the
         // block's end.
         r.read_u16("pc", w);
         r.end_block();
       },
       "estado incompatible: el bloque 'z80' tiene otro tamano"},
      {"block read long runs into the next block", good,
       [](StateReader& r) {
         std::uint16_t w = 0;
         bool b = false;
         std::uint32_t extra = 0;
         r.begin_block("z80", 1);
         r.read_u16("pc", w);
         r.read_bool("iff1", b);
         // Three bytes are already used, so these four come from the next header: 0x03, 'u', 'l',
         // 'a'. Reads are bounded by the data and not by the block, which leaves end_block to
         // detect the overrun.
         r.read_u32("extra", extra);
         r.end_block();
       },
       "estado incompatible: el bloque 'z80' tiene otro tamano"},
      {"stray byte after the last block", stray,
       [&](StateReader& r) {
         read_z80(r);
         read_ula(r);
       },
       "estado incompatible: sobran datos despues del ultimo bloque"},
      {"no data at all",
       {},
       [](StateReader& r) { r.begin_block("tape", 1); },
       "estado incompleto: falta el bloque 'tape'"},
      {"data ends inside a header", partial_header, [](StateReader& r) { r.begin_block("test", 2); },
       "estado incompleto: falta el bloque 'test'"},
      {"after the last block", good,
       [&](StateReader& r) {
         read_z80(r);
         read_ula(r);
         r.begin_block("tape", 1);
       },
       "estado incompleto: falta el bloque 'tape'"},
      {"payload larger than the data", truncated_payload, [](StateReader& r) { r.begin_block("spectrum", 8); },
       "estado incompleto: bloque 'spectrum' truncado"},
      {"block inside a block", good,
       [](StateReader& r) {
         r.begin_block("z80", 1);
         r.begin_block("ula", 3);
       },
       "bloque 'ula' abierto dentro de 'z80'"},
      {"end without begin", good, [](StateReader& r) { r.end_block(); }, "end_block sin begin_block"},
      {"block left open", good,
       [](StateReader& r) {
         std::uint16_t w = 0;
         bool b = false;
         r.begin_block("z80", 1);
         r.read_u16("pc", w);
         r.read_bool("iff1", b);
       },
       "falta end_block del bloque 'z80'"},
      {"field past the end of the data", good,
       [&](StateReader& r) {
         read_z80(r);
         std::uint64_t v = 0;
         r.begin_block("ula", 3);
         // Eight bytes are wanted and one is left, so the read itself fails and names the field.
         r.read_u64("frames", v);
       },
       "estado incompleto: bloque 'ula', campo 'frames'"},
      {"first error wins", good,
       [](StateReader& r) {
         r.begin_block("ula", 3);
         // These later reports, one through each way of failing, must not replace the mismatch
         // found by begin_block.
         r.fail("otro error");
         r.field_missing("x");
         r.end_block();
       },
       "estado incompatible: se esperaba el bloque 'ula' y hay 'z80'"},
      {"fail records a text", good, [](StateReader& r) { r.fail("un error de la familia"); }, "un error de la familia"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StateReader reader(c.data);
    c.script(reader);
    const auto verdict = reader.finish();
    ASSERT_FALSE(verdict.has_value());
    EXPECT_EQ(verdict.error(), c.error);
  }
}

TEST(StateReader, VariablesKeepTheirValuesAfterAnError) {
  const Bytes good = two_blocks();
  StateReader reader(good);
  // The data starts with z80, so this fails. The reads that follow would have enough bytes, yet
  // they must leave their targets alone; the starting values are non-zero so that a reset would
  // show.
  reader.begin_block("ula", 3);
  std::uint16_t word = 0x1234;
  bool flag = true;
  Bytes ram{5, 6};
  reader.read_u16("pc", word);
  reader.read_bool("iff1", flag);
  reader.read_bytes("ram", ram);
  EXPECT_EQ(word, 0x1234);
  EXPECT_TRUE(flag);
  EXPECT_EQ(ram, (Bytes{5, 6}));
  // The failure can be seen before finish is called.
  EXPECT_TRUE(reader.failed());
}

}  // namespace
}  // namespace plena::sdk
