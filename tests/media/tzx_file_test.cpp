/*
 * Checks read_tzx, write_tzx and write_cpc_tzx on small files assembled field by field in memory
 * with the Tzx builder. Reading tests hand those bytes to the reader and compare the resulting
 * blocks, or the error's code and exact text. Writing tests go the other way: they compare the
 * output bytes or read them back into an equal tape. The README test ties the reader's
 * unsupported-block message to the program's documentation. No state passes between tests, since
 * each builds its own input.
 */
#include "media/tzx_file.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <vector>

#include "media/media_messages.hpp"
#include "media/tap_file.hpp"
#include "media/tzx_builder.hpp"
#include "support/temp_dir.hpp"

namespace plena::media {
namespace {

using Bytes = std::vector<std::uint8_t>;

using test::Tzx;

// Taking the builder by const reference lets a chain on a temporary, such as Tzx{}.tone(9, 9), be
// passed directly; it lives until the reader has returned.
TapeReadResult read(const Tzx& t) { return read_tzx(t.bytes, "x.tzx"); }

// Bytes 8 and 9 hold the major and minor version. A bare header reads as an empty tape, minor 13
// is accepted like the builder's 20, and major 2 is refused with the version spelled out in the
// message.
TEST(TzxFile, HeaderAndVersions) {
  EXPECT_TRUE(read(Tzx{})->empty());
  Tzx v113;
  v113.bytes[9] = 13;
  EXPECT_TRUE(read(v113));
  Tzx v2;
  v2.bytes[8] = 2;
  v2.bytes[9] = 0;
  EXPECT_EQ(read(v2).error().message, ".tzx: version 2.0");
  EXPECT_EQ(read(v2).error().code, format_unsupported);
}

// Cut blocks give format_truncated, unknown IDs and unbalanced loops format_invalid, and IDs or a
// 0x4B configuration the reader does not handle format_unsupported. The 0x4B row of length 11 has
// all 11 bytes present and still counts as truncated, because the fixed fields take 12.
TEST(TzxFile, Failures) {
  Tzx bad_signature;
  bad_signature.bytes[6] = '?';
  Bytes symbols19{0x19};
  struct Case {
    const char* what;
    Bytes bytes;
    std::int32_t code;
    std::string message;
  };
  // Chained calls return a reference to a temporary builder, so the parameter copies it while it
  // is still alive and the row keeps its own bytes.
  const auto file = [](Tzx t) { return t.bytes; };
  const Case cases[] = {
      {"short header", Bytes{'Z', 'X'}, format_truncated, ".tzx: cabecera truncada"},
      {"signature", bad_signature.bytes, format_invalid, ".tzx: no tiene la firma ZXTape!"},
      {"0x10 cut", file(Tzx{}.raw({0x10}).u16(1000).u16(5).raw({1, 2})), format_truncated,
       ".tzx: bloque 0x10 truncado"},
      {"0x11 cut", file(Tzx{}.raw({0x11, 1, 2})), format_truncated, ".tzx: bloque 0x11 truncado"},
      {"0x13 cut", file(Tzx{}.raw({0x13, 2}).u16(5)), format_truncated, ".tzx: bloque 0x13 truncado"},
      {"0x16 length past the end", file(Tzx{}.raw({0x16}).u32(0xFFFFFFFF)), format_truncated,
       ".tzx: bloque 0x16 truncado"},
      {"0x2B length 0", file(Tzx{}.raw({0x2B}).u32(0)), format_truncated, ".tzx: bloque 0x2B truncado"},
      {"0x19 cut", file(Tzx{}.raw({0x19}).u32(20)), format_truncated, ".tzx: bloque 0x19 truncado"},
      {"0x4B under 12", file(Tzx{}.raw({0x4B}).u32(11).raw(Bytes(11, 0))), format_truncated,
       ".tzx: bloque 0x4B truncado"},
      {"0x18", file(Tzx{}.raw({0x18})), format_unsupported, ".tzx: el bloque 0x18 todavia no esta soportado"},
      {"0x23", file(Tzx{}.raw({0x23, 1, 0})), format_unsupported, ".tzx: el bloque 0x23 todavia no esta soportado"},
      {"0x26", file(Tzx{}.raw({0x26})), format_unsupported, ".tzx: el bloque 0x26 todavia no esta soportado"},
      {"0x27", file(Tzx{}.raw({0x27})), format_unsupported, ".tzx: el bloque 0x27 todavia no esta soportado"},
      {"0x1A", file(Tzx{}.raw({0x1A})), format_invalid, ".tzx: bloque 0x1A desconocido"},
      {"0x00", file(Tzx{}.raw({0x00})), format_invalid, ".tzx: bloque 0x00 desconocido"},
      {"0xFF", file(Tzx{}.raw({0xFF})), format_invalid, ".tzx: bloque 0xFF desconocido"},
      {"nested loop", file(Tzx{}.raw({0x24}).u16(2).raw({0x24}).u16(2)), format_invalid,
       ".tzx: bucle dentro de otro bucle"},
      {"loop end alone", file(Tzx{}.raw({0x25})), format_invalid, ".tzx: fin de bucle sin comienzo"},
      {"loop never ends", file(Tzx{}.raw({0x24}).u16(2).tone(1, 1)), format_invalid, ".tzx: bucle sin fin"},
      {"0x4B byte configuration bit 1", file(Tzx{}.raw({0x4B}).u32(12).raw(Bytes(10, 0)).raw({0x24, 0x02})),
       format_unsupported, ".tzx: bloque 0x4B con una configuracion desconocida"},
  };
  // A row that is wrongly accepted ends the test, because there is no error to read; a wrong code
  // or text is reported and the next row still runs.
  for (const Case& c : cases) {
    const auto result = read_tzx(c.bytes, "");
    ASSERT_FALSE(result) << c.what;
    EXPECT_EQ(result.error().code, c.code) << c.what;
    EXPECT_EQ(result.error().message, c.message) << c.what;
  }
}

// A user whose tape is refused block by block finds those blocks named in the README's
// list of what the program does not do yet.
TEST(TzxFile, EveryBlockLeftUnreadIsNamedInTheReadme) {
  const std::string readme = test::read_text(std::filesystem::path(PLENUMBRA_SOURCE_DIR) / "README.md");
  const auto start = readme.find("What it does not do yet:");
  ASSERT_NE(start, std::string::npos);
  // The slice runs from the list's opening line to the next second-level heading. With no later
  // heading, find gives npos and the count is so large that substr stops at the end of the text.
  const std::string not_done = readme.substr(start, readme.find("\n## ", start) - start);
  int unread = 0;
  for (unsigned id = 0; id < 256; ++id) {
    const auto result = read_tzx(Tzx{}.raw({static_cast<std::uint8_t>(id)}).raw(Bytes(64, 0)).bytes, "");
    // Only the exact unsupported text for this ID counts; 0x1A, for example, fails as unknown and
    // is passed over. Success is tested first because error() belongs to a failed result.
    if (result || result.error().message != fmt::format(fmt::runtime(msg::tzx_block_unsupported), id)) continue;
    ++unread;
    EXPECT_NE(not_done.find(fmt::format("0x{:02X}", id)), std::string::npos) << fmt::format("0x{:02X}", id);
  }
  // Without this, a change that made no message match would leave the loop checking nothing and
  // the test passing.
  EXPECT_GT(unread, 0);
}

// One block per kind, in file order, so index n of the tape is the nth block written. A pause of 0
// stays a PauseBlock, while 0x2A becomes a StopBlock.
TEST(TzxFile, SignalBlocks) {
  Tzx t;
  t.raw({0x10}).u16(500).u16(2).raw({0xFF, 0xAA});
  t.raw({0x11}).u16(2168).u16(667).u16(735).u16(855).u16(1710).u16(3223).raw({6}).u16(7).u24(2).raw({0xFF, 0xAA});
  t.tone(100, 3);
  t.raw({0x13, 2}).u16(5).u16(6);
  t.raw({0x14}).u16(1).u16(2).raw({5}).u16(9).u24(1).raw({0xF0});
  t.raw({0x15}).u16(79).u16(3).raw({4}).u24(1).raw({0xC0});
  t.raw({0x20}).u16(0);
  t.raw({0x2A}).u32(0);
  // The block is 3 bytes long but only the first is the level: 5 reads as 1, and the two 9s are
  // skipped instead of being taken for block IDs.
  t.raw({0x2B}).u32(3).raw({5, 9, 9});
  const auto tape = read(t);
  ASSERT_TRUE(tape);
  ASSERT_EQ(tape->size(), 9u);
  EXPECT_EQ(std::get<DataBlock>((*tape)[0]), spectrum_rom_block({0xFF, 0xAA}, 500));
  const auto& turbo = std::get<DataBlock>((*tape)[1]);
  EXPECT_FALSE(turbo.rom_timing);
  EXPECT_EQ(turbo.pilot_count, 3223);
  EXPECT_EQ(turbo.used_bits, 6);
  EXPECT_EQ(turbo.pause_ms, 7);
  EXPECT_EQ(std::get<ToneBlock>((*tape)[2]), (ToneBlock{100, 3}));
  EXPECT_EQ(std::get<PulsesBlock>((*tape)[3]).pulses, (std::vector<std::uint16_t>{5, 6}));
  // Block 0x14 carries no pilot or sync, so those counts and pulses read as 0. The pilot pulse
  // still reads 2168, a value that is not in the block.
  const auto& pure = std::get<DataBlock>((*tape)[4]);
  EXPECT_EQ(pure.pilot_count, 0);
  EXPECT_EQ(pure.sync1, 0);
  EXPECT_EQ(pure.sync2, 0);
  EXPECT_EQ(pure.pilot_pulse, 2168);
  EXPECT_EQ(pure.zero_pulse, 1);
  EXPECT_EQ(pure.one_pulse, 2);
  EXPECT_EQ(pure.used_bits, 5);
  EXPECT_EQ(pure.pause_ms, 9);
  EXPECT_FALSE(pure.rom_timing);
  EXPECT_EQ(std::get<DirectBlock>((*tape)[5]), (DirectBlock{79, 3, 4, {0xC0}}));
  EXPECT_EQ(std::get<PauseBlock>((*tape)[6]).ms, 0);
  EXPECT_TRUE(std::holds_alternative<StopBlock>((*tape)[7]));
  EXPECT_EQ(std::get<LevelBlock>((*tape)[8]).level, 1);
}

// Each ID has its own way of giving its size, and a miscounted one would leave the reader in the
// middle of a block. The closing tone proves that every skip ended in the right place. For 0x33
// the byte 2 counts entries of 3 bytes, hence 6 bytes; 0x34 and 0x5A have fixed sizes of 8 and 9.
TEST(TzxFile, DescriptiveBlocksAreSkipped) {
  Tzx t;
  t.raw({0x16}).u32(2).raw({1, 2});
  t.raw({0x17}).u32(0);
  t.raw({0x21, 3, 'a', 'b', 'c', 0x22});
  t.raw({0x28}).u16(1).raw({0});
  t.raw({0x30, 1, 'x', 0x31, 5, 1, 'y'});
  t.raw({0x32}).u16(2).raw({0, 0});
  t.raw({0x33, 2}).raw(Bytes(6, 0));
  t.raw({0x34}).raw(Bytes(8, 0));
  t.raw({0x35}).raw(Bytes(16, 'i')).u32(1).raw({0});
  t.raw({0x40, 0}).u24(2).raw({0, 0});
  t.raw({0x5A}).raw(Bytes(9, 0));
  t.tone(7, 7);
  const auto tape = read(t);
  ASSERT_TRUE(tape);
  ASSERT_EQ(tape->size(), 1u);
  EXPECT_EQ(std::get<ToneBlock>((*tape)[0]), (ToneBlock{7, 7}));
}

TEST(TzxFile, LoopsAreExpanded) {
  // The body always plays at least once, so counts 0 and 1 both give one copy. With count 3 the
  // tape has five blocks: the tone before, three copies and the tone after.
  for (const auto& [count, expected] : {std::pair{3u, 3u}, {0u, 1u}, {1u, 1u}}) {
    const auto tape = read(Tzx{}.tone(9, 9).raw({0x24}).u16(count).tone(1, 2).raw({0x25}).tone(8, 8));
    ASSERT_TRUE(tape);
    ASSERT_EQ(tape->size(), expected + 2) << count;
    for (unsigned i = 1; i <= expected; ++i) EXPECT_EQ(std::get<ToneBlock>((*tape)[i]), (ToneBlock{1, 2}));
  }
  // A loop that would copy past the budget stops the reading.
  Tzx big;
  // A file of about 64 KB asks for 65535 copies of 65535 bytes, over 4 GB, so the limit must hold
  // during expansion.
  big.raw({0x24}).u16(0xFFFF).raw({0x10}).u16(0).u16(0xFFFF).raw(Bytes(0xFFFF, 0xFF)).raw({0x25});
  EXPECT_EQ(read(big).error().message, ".tzx: supera los limites de bloques o de datos");
}

// A generalized data block around its body.
Tzx generalized(const Bytes& body) { return Tzx{}.raw({0x19}).u32(static_cast<std::uint32_t>(body.size())).raw(body); }

// Builds a 0x19 body with a 10 ms pause, no pilot and one data symbol in the stream. An asd of 0
// writes 256 symbols. Symbol i has flags i & 3 and the single pulse 100 + i, so symbol 3 is flags
// 3, pulse 103.
Bytes general_body(std::uint8_t asd, std::uint8_t stream_byte) {
  Tzx body = Tzx::body();
  body.u16(10).u32(0).raw({0, 0}).u32(1).raw({1, asd});
  for (unsigned i = 0; i < (asd == 0 ? 256u : asd); ++i) body.raw({static_cast<std::uint8_t>(i & 3)}).u16(100 + i);
  body.raw({stream_byte});
  return body.bytes;
}

TEST(TzxFile, GeneralizedData) {
  // Alphabets of 3 and 4 symbols both need 2 bits per symbol. The top two bits of 0xC0 select
  // symbol 3, which exists only in the alphabet of 4.
  EXPECT_EQ(read(generalized(general_body(3, 0xC0))).error().message, ".tzx: bloque 0x19 con un simbolo que no existe");
  const auto four = read(generalized(general_body(4, 0xC0)));
  ASSERT_TRUE(four);
  const auto& g = std::get<GeneralBlock>((*four)[0]);
  EXPECT_EQ(g.bits_per_symbol, 2);
  EXPECT_EQ(g.symbol_count, 1u);
  EXPECT_EQ(g.data_stream, Bytes{0xC0});
  ASSERT_EQ(g.data_symbols.size(), 4u);
  EXPECT_EQ(g.data_symbols[3], (TapeSymbol{3, {103}}));
  EXPECT_EQ(g.pause_ms, 10);

  // Pilot: two symbols of up to 3 pulses, a zero ending the first early; two runs.
  Tzx pilot = Tzx::body();
  pilot.u16(0).u32(2).raw({3, 2}).u32(0).raw({0, 0});
  // Flags 0x05 keep their low two bits, giving 1. The zero ends the first symbol after pulse 7,
  // yet the 9 behind it must still be consumed or the second symbol would start too early.
  pilot.raw({0x05}).u16(7).u16(0).u16(9).raw({0x02}).u16(1).u16(2).u16(3);
  pilot.raw({1}).u16(4).raw({0}).u16(5);
  pilot.raw({0xEE});  // left unread inside the block, skipped
  const auto tape = read(generalized(pilot.bytes).tone(1, 1));
  ASSERT_TRUE(tape);
  ASSERT_EQ(tape->size(), 2u);
  const auto& p = std::get<GeneralBlock>((*tape)[0]);
  EXPECT_EQ(p.pilot_symbols, (std::vector<TapeSymbol>{{1, {7}}, {2, {1, 2, 3}}}));
  EXPECT_EQ(p.pilot_stream, (std::vector<PilotRun>{{1, 4}, {0, 5}}));
  EXPECT_TRUE(p.data_symbols.empty());
  EXPECT_EQ(p.bits_per_symbol, 0);

  Tzx empty = Tzx::body();
  // A block with only a pause is valid and keeps its 5 ms, with no symbols and 0 bits per symbol.
  empty.u16(5).u32(0).raw({0, 0}).u32(0).raw({0, 0});
  const auto nothing = read(generalized(empty.bytes));
  ASSERT_TRUE(nothing);
  EXPECT_EQ(std::get<GeneralBlock>((*nothing)[0]), (GeneralBlock{5, {}, {}, {}, 0, 0, {}}));

  Tzx no_pulses = Tzx::body();
  // The first symbol's only pulse is 0, which ends it before it has any, so it is refused.
  no_pulses.u16(0).u32(0).raw({0, 0}).u32(1).raw({1, 2}).raw({0}).u16(0).raw({0}).u16(5).raw({0});
  EXPECT_EQ(read(generalized(no_pulses.bytes)).error().message, ".tzx: bloque 0x19 con un simbolo sin pulsos");

  Tzx bad_run = Tzx::body();
  // The single pilot symbol has index 0, but the run asks for index 1.
  bad_run.u16(0).u32(1).raw({1, 1}).u32(0).raw({0, 0}).raw({0}).u16(5).raw({1}).u16(1);
  EXPECT_EQ(read(generalized(bad_run.bytes)).error().message, ".tzx: bloque 0x19 con un simbolo que no existe");

  Tzx short_stream = Tzx::body();
  // Nine symbols of 1 bit each need 2 bytes, and the stream has one.
  short_stream.u16(0).u32(0).raw({0, 0}).u32(9).raw({1, 2}).raw({0}).u16(1).raw({0}).u16(2).raw({0xFF});
  EXPECT_EQ(read(generalized(short_stream.bytes)).error().message, ".tzx: bloque 0x19 truncado");
}

TEST(TzxFile, KansasCityBlock) {
  // Length 14 is 12 bytes of fields plus 2 of data. In 0x24 the high nibble is the pulses per zero
  // bit and the low one per one bit. 0x54 is 01 0 10 1 0 0: one leading bit of value 0, two
  // trailing bits of value 1, a bit that must be clear, and least significant bit first.
  const auto tape =
      read(Tzx{}.raw({0x4B}).u32(14).u16(1).u16(234).u16(100).u16(467).u16(234).raw({0x24, 0x54, 0x41, 0x42}));
  ASSERT_TRUE(tape);
  const auto& f = std::get<FramedDataBlock>((*tape)[0]);
  EXPECT_EQ(f.pause_ms, 1);
  EXPECT_EQ(f.pilot_pulse, 234);
  EXPECT_EQ(f.pilot_count, 100u);
  EXPECT_EQ(f.zero_pulse, 467);
  EXPECT_EQ(f.one_pulse, 234);
  EXPECT_EQ(f.zero_pulses_per_bit, 2);
  EXPECT_EQ(f.one_pulses_per_bit, 4);
  EXPECT_EQ(f.leading_bits, 1);
  EXPECT_EQ(f.leading_value, 0);
  EXPECT_EQ(f.trailing_bits, 2);
  EXPECT_EQ(f.trailing_value, 1);
  EXPECT_EQ(f.msb_first, 0);
  EXPECT_EQ(f.data, (Bytes{0x41, 0x42}));
  // A nibble of 0 means 16 pulses, and length 12 is accepted with no data at all.
  const auto sixteen = read(Tzx{}.raw({0x4B}).u32(12).raw(Bytes(10, 0)).raw({0x00, 0x01}));
  ASSERT_TRUE(sixteen);
  EXPECT_EQ(std::get<FramedDataBlock>((*sixteen)[0]).zero_pulses_per_bit, 16);
  EXPECT_EQ(std::get<FramedDataBlock>((*sixteen)[0]).one_pulses_per_bit, 16);
  EXPECT_EQ(std::get<FramedDataBlock>((*sixteen)[0]).msb_first, 1);
}

// With no bytes loaded, write_tzx starts a new file with a 1.20 header; otherwise it appends after
// the loaded bytes and leaves them as they were.
TEST(TzxFile, Writers) {
  const DataBlock rom[] = {spectrum_rom_block({0x00, 1}, 1000), spectrum_rom_block({0xFF}, 0)};
  const auto written = write_tzx({}, rom);
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, Tzx{}.raw({0x10}).u16(1000).u16(2).raw({0x00, 1}).raw({0x10}).u16(0).u16(1).raw({0xFF}).bytes);
  EXPECT_EQ(*read_tzx(*written, ""), (Tape{rom[0], rom[1]}));
  const Bytes loaded{1, 2, 3};
  const auto appended = write_tzx(loaded, rom);
  EXPECT_EQ(Bytes(appended->begin(), appended->begin() + 3), loaded);

  // The same block with rom_timing off is refused by write_tzx but survives a round trip through
  // write_cpc_tzx, including its 3 used bits.
  DataBlock turbo = rom[1];
  turbo.rom_timing = false;
  turbo.used_bits = 3;
  const DataBlock turbo_blocks[] = {turbo};
  EXPECT_EQ(write_tzx({}, turbo_blocks).error().message, ".tzx: solo se agregan bloques con los tiempos de la ROM");
  const auto cpc = write_cpc_tzx({}, turbo_blocks);
  ASSERT_TRUE(cpc);
  EXPECT_EQ(*read_tzx(*cpc, ""), Tape{turbo});
  DataBlock huge;
  // 0x1000000 bytes is one more than a 24-bit length can hold.
  huge.data.resize(0x1000000);
  const DataBlock huge_blocks[] = {huge};
  EXPECT_EQ(write_cpc_tzx({}, huge_blocks).error().message, ".tzx: un bloque de 16777216 bytes no entra en el formato");
  EXPECT_EQ(write_cpc_tzx({}, huge_blocks).error().code, format_limit);
}

}  // namespace
}  // namespace plena::media
