/*
 * Checks the ZX81 tape readers, the .p81 writer and the character conversion against exact bytes,
 * pulses and messages. Bytes go through read_zx81_program or read_p81 and come back as a tape in
 * which each program is a pause block followed by a signal block, whose data stream holds the name
 * codes and then the program. A name ends at its first byte with the top bit set, and the cases
 * about names, sizes and splitting all depend on that.
 */
#include "media/zx81_tape.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace plena::media {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The reference points into the tape, so the tape must outlive it. A block of another kind makes
// std::get throw.
const GeneralBlock& signal_of(const Tape& tape) {
  EXPECT_EQ(tape.size(), 2u);
  EXPECT_EQ(std::get<PauseBlock>(tape.at(0)).ms, 1000);
  return std::get<GeneralBlock>(tape.at(1));
}

Bytes name_codes(std::string_view content_name) {
  const auto tape = read_zx81_program(Bytes{0x76}, content_name);
  EXPECT_TRUE(tape) << content_name;
  Bytes stream = signal_of(*tape).data_stream;
  // Drops the one program byte, 0x76, which leaves only the name codes.
  stream.pop_back();
  return stream;
}

TEST(Zx81Tape, ProgramSignal) {
  const Bytes program(100, 0x55);
  const auto tape = read_zx81_program(program, "hello.p");
  ASSERT_TRUE(tape);
  const GeneralBlock& signal = signal_of(*tape);
  ASSERT_EQ(signal.data_stream.size(), 105u);
  // The name comes from the content name without its extension. O is 52, and the end mark makes it
  // 52 + 128 = 180.
  EXPECT_EQ(Bytes(signal.data_stream.begin(), signal.data_stream.begin() + 5), (Bytes{45, 42, 49, 49, 180}));
  EXPECT_EQ(Bytes(signal.data_stream.begin() + 5, signal.data_stream.end()), program);
  EXPECT_EQ(signal.pause_ms, 3000);
  EXPECT_EQ(signal.symbol_count, 8u * 105);
  EXPECT_EQ(signal.bits_per_symbol, 1);
  EXPECT_TRUE(signal.pilot_symbols.empty());
  EXPECT_TRUE(signal.pilot_stream.empty());
  ASSERT_EQ(signal.data_symbols.size(), 2u);
  // With one bit per symbol, entry 0 is the 0 bit, with 8 pulses, and entry 1 is the 1 bit, with
  // 18. Both end in the long pulse.
  EXPECT_EQ(signal.data_symbols[0], (TapeSymbol{3, {530, 520, 530, 520, 530, 520, 530, 4689}}));
  const TapeSymbol& one = signal.data_symbols[1];
  EXPECT_EQ(one.flags, 3);
  ASSERT_EQ(one.pulses.size(), 18u);
  EXPECT_EQ(std::count(one.pulses.begin(), one.pulses.end(), 530), 9);
  EXPECT_EQ(one.pulses.back(), 4689);
}

TEST(Zx81Tape, NamesFromTheContentName) {
  struct Case {
    std::string_view name;
    Bytes codes;
  };
  // Forty letters are cut to 32 codes, and the end mark goes on the last one kept.
  Bytes forty(32, 38 | 0);
  forty.back() |= 0x80;
  // Only the last extension is removed, so "a?b.c.p" keeps its first dot as 27. Characters without
  // a code are dropped, and an empty result becomes P, 53 + 128 = 181.
  const Case cases[] = {
      {"1$.p", {29, 141}},
      {"##.p", {181}},
      {"", {181}},
      {"noext", {51, 52, 42, 61, 57 | 0x80}},
      {"a?b.c.p", {38, 15, 39, 27, 168}},
      {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA.p", forty},
      {"\xC3\xB1.81", {181}},
  };
  for (const Case& c : cases) EXPECT_EQ(name_codes(c.name), c.codes) << c.name;
}

TEST(Zx81Tape, Failures) {
  struct Case {
    TapeReader reader;
    Bytes bytes;
    std::int32_t code;
    std::string_view message;
  };
  // 0x80 alone is a complete one-code name, so the 49144 bytes after it are all program, one over
  // the limit.
  Bytes p81_too_big{0x80};
  p81_too_big.resize(1 + 49144, 0);
  const Case cases[] = {
      {&read_zx81_program, {}, format_invalid, ".p vacio"},
      {&read_zx81_program, Bytes(49144, 0), format_limit, ".p: mas grande que la memoria del ZX81"},
      {&read_p81, {}, format_invalid, ".p81: el nombre del programa no termina"},
      {&read_p81, {1, 2, 3}, format_invalid, ".p81: el nombre del programa no termina"},
      {&read_p81, {1, 0x82}, format_invalid, ".p81: tiene el nombre y no el programa"},
      {&read_p81, p81_too_big, format_limit, ".p81: mas grande que la memoria del ZX81"},
  };
  for (const Case& c : cases) {
    const auto result = c.reader(c.bytes, "x.p");
    ASSERT_FALSE(result) << c.message;
    EXPECT_EQ(result.error().code, c.code);
    EXPECT_EQ(result.error().message, c.message);
  }
  EXPECT_TRUE(read_zx81_program(Bytes(49143, 0), "x.p"));
  p81_too_big.pop_back();
  EXPECT_TRUE(read_p81(p81_too_big, ""));
}

TEST(Zx81Tape, P81KeepsTheWholeFile) {
  const Bytes file{0xB8, 1, 2, 3};
  const auto tape = read_p81(file, "ignored.p81");
  ASSERT_TRUE(tape);
  EXPECT_EQ(signal_of(*tape).data_stream, file);
}

// Programs SAVE recorded one after the other: each ends where its E_LINE (at 0x4014 in
// memory, byte 11 of the program) says, and the writer puts them after the loaded file.
TEST(Zx81Tape, P81HoldsTheProgramsSavedOneAfterAnother) {
  Bytes first{0xA6};  // the name "A"
  Bytes program(20, 0);
  program[11] = 0x09 + 20;  // E_LINE = 0x4009 + 20
  program[12] = 0x40;
  first.insert(first.end(), program.begin(), program.end());
  Bytes second{0xA7, 1, 2, 3};  // "B", a program too short to say its end
  DataBlock one;
  one.data = first;
  DataBlock two;
  two.data = second;
  const std::vector<DataBlock> recorded{one, two};
  const auto file = write_p81({}, recorded);
  ASSERT_TRUE(file);
  Bytes both = first;
  both.insert(both.end(), second.begin(), second.end());
  EXPECT_EQ(*file, both);
  const auto tape = read_p81(*file, "cinta.p81");
  ASSERT_TRUE(tape);
  // Two programs give pause, signal, pause, signal, so the signals are at 1 and 3.
  ASSERT_EQ(tape->size(), 4u);
  EXPECT_EQ(std::get<GeneralBlock>(tape->at(1)).data_stream, first);
  EXPECT_EQ(std::get<GeneralBlock>(tape->at(3)).data_stream, second);
  // Bytes after E_LINE that hold no name stay with the program.
  Bytes trailing = first;
  // 0x01 lacks the top bit, so no second name ends here and no second program starts.
  trailing.push_back(0x01);
  const auto kept = read_p81(trailing, "");
  ASSERT_TRUE(kept);
  EXPECT_EQ(signal_of(*kept).data_stream, trailing);
}

TEST(Zx81Tape, TextToAscii) {
  EXPECT_EQ(zx81_text_to_ascii(Bytes{45, 42, 49, 49, 180}), "HELLO");
  EXPECT_EQ(zx81_text_to_ascii(Bytes{12}), "\xC2\xA3");
  // 70 has no text form and gives a question mark. 0x8B loses its top bit and reads as 11, the
  // quote.
  EXPECT_EQ(zx81_text_to_ascii(Bytes{70, 0, 28, 0x8B}), "? 0\"");
}

}  // namespace
}  // namespace plena::media
