// One field list walked both ways: the bytes match the writer's own calls, values come back,
// and a whole-or-nothing read leaves the object as it was when a field is refused.
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "sdk/state_fields.hpp"

namespace plena::sdk {
namespace {

enum class Mode : std::uint8_t { a = 1, b = 7 };

struct Chip {
  std::uint8_t u8 = 0;
  std::int16_t i16 = 0;
  bool on = false;
  Mode mode = Mode::a;
  std::array<std::uint8_t, 3> bytes{};
  std::array<std::uint16_t, 2> words{};
  std::uint8_t flag = 0;
  std::uint16_t narrow = 0;
  bool pending = false;
  std::uint32_t at = 0;
};

constexpr auto chip_fields = [](auto& io, auto& c) {
  io.field("u8", c.u8);
  io.field("i16", c.i16);
  io.field("on", c.on);
  io.field("mode", c.mode);
  io.field("bytes", c.bytes);
  io.field("words", c.words);
  io.flag("flag", c.flag);
  io.template field_as<std::uint64_t>("narrow", c.narrow);
  io.pending_time("at", c.pending, c.at);
};

Chip sample() { return {0x12, -2, true, Mode::b, {1, 2, 3}, {0x0102, 0x0304}, 9, 0x0506, true, 41}; }

std::vector<std::uint8_t> saved(const Chip& chip) {
  StateWriter writer;
  save_block(writer, "chip", 3, chip, chip_fields);
  return *writer.finish();
}

TEST(StateFields, WritesWhatTheWriterCallsWrite) {
  StateWriter by_hand;
  by_hand.begin_block("chip", 3);
  by_hand.put_u8(0x12);
  by_hand.put_i16(-2);
  by_hand.put_bool(true);
  by_hand.put_u8(7);
  by_hand.put_bytes(std::array<std::uint8_t, 3>{1, 2, 3});
  by_hand.put_u16(0x0102);
  by_hand.put_u16(0x0304);
  by_hand.put_bool(true);
  by_hand.put_u64(0x0506);
  by_hand.put_u64(42);
  by_hand.end_block();
  EXPECT_EQ(saved(sample()), *by_hand.finish());
}

TEST(StateFields, ReadsBackEveryField) {
  const auto bytes = saved(sample());
  Chip back;
  StateReader reader(bytes);
  load_block(reader, "chip", 3, back, chip_fields);
  ASSERT_TRUE(reader.finish().has_value());
  const Chip want = sample();
  EXPECT_EQ(back.u8, want.u8);
  EXPECT_EQ(back.i16, want.i16);
  EXPECT_EQ(back.mode, want.mode);
  EXPECT_EQ(back.bytes, want.bytes);
  EXPECT_EQ(back.words, want.words);
  EXPECT_EQ(back.flag, 1);  // a flag comes back as 0 or 1
  EXPECT_EQ(back.narrow, want.narrow);
  EXPECT_TRUE(back.pending);
  EXPECT_EQ(back.at, 41u);
}

TEST(StateFields, PendingTimeTooLargeForItsFieldReadsAsNothing) {
  Chip chip = sample();
  auto bytes = saved(chip);
  // The stored time is the block's last 8 bytes: 2^32 + 1 does not fit in 32 bits.
  const std::array<std::uint8_t, 8> too_far{1, 0, 0, 0, 1, 0, 0, 0};
  std::copy(too_far.begin(), too_far.end(), bytes.end() - 8);
  StateReader reader(bytes);
  load_block(reader, "chip", 3, chip, chip_fields);
  ASSERT_TRUE(reader.finish().has_value());
  EXPECT_FALSE(chip.pending);
  EXPECT_EQ(chip.at, 0u);
}

TEST(StateFields, WholeReadLeavesTheObjectOnFailure) {
  auto bytes = saved(sample());
  // After the 11-byte block header, u8 and i16: the boolean "on" becomes 2, which no
  // boolean reads as.
  bytes[14] = 2;
  const auto walk = [](Chip& chip) { return [&chip](StateLoad& io) { io.block("chip", 3, chip, chip_fields); }; };
  Chip plain;
  StateReader plain_reader(bytes);
  StateLoad io(plain_reader);
  walk(plain)(io);
  Chip whole;
  StateReader whole_reader(bytes);
  load_whole(whole_reader, walk(whole));
  EXPECT_EQ(whole.u8, 0);
  EXPECT_FALSE(whole.on);
  EXPECT_EQ(plain.u8, 0x12);  // a plain read stores what it got before the bad field
  EXPECT_EQ(whole_reader.finish().error(), plain_reader.finish().error());
}

}  // namespace
}  // namespace plena::sdk
