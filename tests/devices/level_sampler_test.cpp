/*
 * Turns timed level changes into audio samples by averaging the level over each sample's share of
 * clock cycles. A change first accounts for the time since the last one at the old level, then
 * stores the new level; ending the frame accounts for the rest and makes the samples available.
 * Times restart with each frame, but a half-made sample carries over, which is why level, last
 * time, position and accumulator are all saved.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "devices/level_sampler.hpp"
#include "sdk/state_reader.hpp"
#include "sdk/state_writer.hpp"

namespace plena {
namespace {

struct LevelChange {
  // In clock cycles from the start of the frame.
  std::uint64_t t;
  std::int16_t level;
};

struct SamplerCase {
  const char* name;
  std::uint32_t clock;
  std::uint32_t rate;
  std::uint64_t frame_cycles;
  std::vector<LevelChange> changes;
  std::uint64_t frame_end;
  std::vector<std::int16_t> expected;
};

// Copies the span into a vector, which can be compared with an expected list and printed on
// failure.
std::vector<std::int16_t> samples(std::span<const std::int16_t> s) { return {s.begin(), s.end()}; }

TEST(LevelSampler, BoxFilterTable) {
  // In the first case a sample lasts four cycles, one at 0 and three at 8000, so 24000 / 4 = 6000.
  // In the second, -1 and -2 average -1.5 and give -1. The room is two samples more than the frame
  // needs: 2 for a frame of 0 cycles, 4 for one of 2. In the last case the level becomes 300 with
  // time still at 2, so the second sample is all 300.
  const std::vector<SamplerCase> cases = {
      {"weighted average inside one sample", 4, 1, 4, {{1, 8000}}, 4, {6000}},
      {"negative average truncates toward zero", 2, 1, 2, {{0, -1}, {1, -2}}, 2, {-1}},
      {"clock and rate 0 count as 1", 0, 0, 3, {{0, 5}}, 3, {5, 5, 5}},
      {"frame cycles 0 leave room for 2", 1, 1, 0, {{0, 7}}, 5, {7, 7}},
      {"samples past the room are dropped", 1, 1, 2, {{0, 3}, {3, -3}}, 6, {3, 3, 3, -3}},
      {"a change at or before the last time only sets the level", 2, 1, 4, {{2, 100}, {1, 300}}, 4, {0, 300}},
  };
  for (const auto& c : cases) {
    LevelSampler sampler(c.clock, c.rate, c.frame_cycles);
    for (const auto& change : c.changes) {
      sampler.set_level(change.t, change.level);
    }
    sampler.end_frame(c.frame_end);
    EXPECT_EQ(samples(sampler.finished()), c.expected) << c.name;
  }
}

TEST(LevelSampler, OneSecondAtAConstantLevel) {
  // A sample takes about 79.37 cycles here, so a rounding error per sample would show in the count
  // or in the levels.
  LevelSampler sampler(3'500'000, 44'100, 3'500'000);
  sampler.set_level(0, 1000);
  sampler.end_frame(3'500'000);
  const auto out = sampler.finished();
  ASSERT_EQ(out.size(), 44'100u);
  EXPECT_EQ(std::count(out.begin(), out.end(), std::int16_t{1000}), 44'100);
}

TEST(LevelSampler, PartialSampleCarriesIntoTheNextFrame) {
  LevelSampler sampler(4, 1, 4);
  sampler.set_level(2, 8000);
  sampler.end_frame(3);
  EXPECT_TRUE(sampler.finished().empty());
  // The sample gets its last cycle here: two at 0 and two at 8000, one from each frame, give 16000
  // / 4 = 4000.
  sampler.end_frame(1);
  EXPECT_EQ(samples(sampler.finished()), std::vector<std::int16_t>{4000});
}

TEST(LevelSampler, FrameEndBeforeTheLastChangeOnlyMovesItBack) {
  LevelSampler sampler(1, 1, 100);
  sampler.set_level(100, 9);
  sampler.end_frame(60);
  // Time is already at 100, so 100 - 60 = 40 cycles of the next frame are done and must not be
  // sampled again.
  EXPECT_EQ(sampler.last_t(), 40u);
  EXPECT_EQ(sampler.position(), 0u);
  EXPECT_EQ(sampler.accumulator(), 0);
  // The 100 cycles before the change were sampled when it came.
  EXPECT_EQ(sampler.finished().size(), 100u);
}

TEST(LevelSampler, AnUnchangedLevelDoesNotMoveTime) {
  LevelSampler sampler(10, 1, 100);
  sampler.set_level(50, 0);
  // The elapsed cycles are left for the next real change or the frame end to account for.
  EXPECT_EQ(sampler.last_t(), 0u);
}

TEST(LevelSampler, BuffersKeepTheirStorageOverManyFrames) {
  LevelSampler sampler(3'500'000, 44'100, 69'888);
  std::set<const std::int16_t*> storage;
  for (int frame = 0; frame < 500; ++frame) {
    for (std::uint64_t t = 0; t < 69'888; t += 997) {
      sampler.set_level(t, static_cast<std::int16_t>((t / 997) % 2 ? 12000 : -12000));
    }
    sampler.end_frame(69'888);
    // 69888 cycles make about 880.6 samples, so a frame yields 880 or 881 depending on the part
    // carried over.
    EXPECT_GE(sampler.finished().size(), 880u);
    EXPECT_LE(sampler.finished().size(), 881u);
    storage.insert(sampler.finished().data());
  }
  // Two buffers take turns, and neither may be reallocated as frames go by.
  EXPECT_EQ(storage.size(), 2u);
}

std::vector<std::uint8_t> saved(const LevelSampler& sampler) {
  sdk::StateWriter writer;
  sampler.save_state(writer);
  return *writer.finish();
}

TEST(LevelSampler, StateRoundTripsBitForBit) {
  LevelSampler a(7, 3, 100);
  a.set_level(5, -1234);
  // Eight cycles at three samples per seven cycles end partway through a sample, so position and
  // accumulator matter to the round trip.
  a.set_level(8, 77);
  const auto bytes = saved(a);
  // Name length, "beeper", version and size, then the 26-byte payload.
  ASSERT_EQ(bytes.size(), 1u + 6 + 2 + 4 + 26);
  EXPECT_EQ(bytes[1 + 6 + 2], 26);

  LevelSampler b(7, 3, 100);
  sdk::StateReader reader(bytes);
  b.load_state(reader);
  ASSERT_TRUE(reader.finish());
  b.sanitize();
  EXPECT_EQ(saved(b), bytes);
  // The samples already made are not part of the state: the next frame is compared.
  for (LevelSampler* s : {&a, &b}) {
    s->end_frame(20);
    s->set_level(3, 500);
    s->end_frame(20);
  }
  EXPECT_EQ(samples(a.finished()), samples(b.finished()));
}

TEST(LevelSampler, SanitizeClampsALoadedState) {
  sdk::StateWriter writer;
  // Fields in stored order: level, last time, position, accumulator, or 2 + 8 + 8 + 8 = 26 bytes.
  writer.begin_block("beeper", 1);
  writer.put_i16(5);
  writer.put_u64(1'000'000'000'000);
  writer.put_u64(1'000'003);
  writer.put_i64(-(std::int64_t{1} << 60));
  writer.end_block();
  const auto bytes = *writer.finish();
  LevelSampler sampler(10, 1, 500);
  sdk::StateReader reader(bytes);
  sampler.load_state(reader);
  ASSERT_TRUE(reader.finish());
  sampler.sanitize();
  // Time is held to the frame length, the position is reduced modulo the clock (1000003 % 10 = 3),
  // and the accumulator is limited to a full sample at the lowest level.
  EXPECT_EQ(sampler.last_t(), 500u);
  EXPECT_EQ(sampler.position(), 3u);
  EXPECT_EQ(sampler.accumulator(), -10 * 32768);
}

TEST(LevelSampler, MissingFieldIsNamedAndNothingChanges) {
  sdk::StateWriter writer;
  writer.begin_block("beeper", 1);
  writer.put_i16(5);
  writer.put_u64(3);
  writer.end_block();
  const auto bytes = *writer.finish();
  LevelSampler sampler(10, 1, 500);
  sdk::StateReader reader(bytes);
  sampler.load_state(reader);
  const auto result = reader.finish();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "estado incompleto: bloque 'beeper', campo 'position'");
  // Level 5 and time 3 were present in the block, yet neither is applied: a load takes effect
  // whole or not at all.
  EXPECT_EQ(sampler.level(), 0);
  EXPECT_EQ(sampler.last_t(), 0u);
}

}  // namespace
}  // namespace plena
