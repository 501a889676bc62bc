/*
 * Drives the sound chip's register and counter logic directly, one step at a time, and compares
 * its public fields with hand-worked values. Tests set up a chip through fresh() or reset(), store
 * registers, then call step() and watch which fields change. The later tests use step() as the
 * reference for advance(), which must reach the same state in one call. Where registers 11 to 13
 * are set together, 13 goes last, because storing it restarts the envelope with the period held in
 * 11 and 12.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "devices/ay_psg.hpp"

namespace plena {
namespace {

AyPsg fresh() {
  AyPsg psg;
  psg.reset();
  return psg;
}

TEST(AyPsg, WritesKeepOnlyTheRegistersBits) {
  AyPsg psg = fresh();
  // Register 1 keeps four bits, register 6 five and register 7 all eight.
  psg.store(1, 0xFF);
  EXPECT_EQ(psg.registers[1], 0x0F);
  psg.store(6, 0xFF);
  EXPECT_EQ(psg.registers[6], 0x1F);
  psg.store(7, 0xFF);
  EXPECT_EQ(psg.registers[7], 0xFF);
  psg.store(11, 0x34);
  psg.store(12, 0x12);
  psg.store(13, 0xFF);
  EXPECT_EQ(psg.registers[13], 0x0F);
  // Attack is set: the envelope restarts rising from its bottom, with a full period.
  EXPECT_EQ(psg.envelope_step, 0);
  EXPECT_EQ(psg.envelope_direction, 1);
  // The count is register 12 as the high byte and register 11 as the low one: 0x12 and 0x34 give
  // 0x1234.
  EXPECT_EQ(psg.envelope_count, 0x1234u);
}

TEST(AyPsg, ToneFlipsEveryPeriodSteps) {
  struct Case {
    std::uint8_t fine, coarse;
    int steps_per_flip;
  };
  // The period is fine + 256 × coarse, so {0, 1} flips every 256 steps. A period of 0 acts as 1.
  for (const Case c : {Case{0, 0, 1}, Case{1, 0, 1}, Case{2, 0, 2}, Case{5, 0, 5}, Case{0, 1, 256}}) {
    AyPsg psg = fresh();
    psg.store(2, c.fine);  // channel B
    psg.store(3, c.coarse);
    psg.step();  // the first step reloads from the reset count of 0
    std::vector<int> flips;
    // The level is taken after the reload, so the first flip is due exactly one period later.
    bool high = psg.tone_high[1];
    // Four periods hold exactly four flips. A late, missing or extra one changes the list.
    for (int s = 1; s <= 4 * c.steps_per_flip; ++s) {
      psg.step();
      if (psg.tone_high[1] != high) {
        flips.push_back(s);
        high = psg.tone_high[1];
      }
    }
    const int p = c.steps_per_flip;
    EXPECT_EQ(flips, (std::vector<int>{p, 2 * p, 3 * p, 4 * p})) << int{c.fine} << "/" << int{c.coarse};
  }
}

// Steps between moves of the noise register, measured after the first one.
int noise_move_interval(std::uint8_t r6) {
  AyPsg psg = fresh();
  psg.store(6, r6);
  std::vector<int> moves;
  std::uint32_t shift = psg.noise_shift;
  // Runs until the shift register has changed four times, however many steps that takes.
  for (int s = 1; moves.size() < 4; ++s) {
    psg.step();
    if (psg.noise_shift != shift) {
      moves.push_back(s);
      shift = psg.noise_shift;
    }
  }
  // The gap between the first two moves is left out, and the next two gaps must agree before one
  // of them is returned.
  EXPECT_EQ(moves[2] - moves[1], moves[3] - moves[2]) << int{r6};
  return moves[3] - moves[2];
}

TEST(AyPsg, NoisePeriodIsTwiceTheOddedRegister) {
  struct Case {
    std::uint8_t r6;
    int interval;
  };
  // The lowest bit of the register is set before doubling: 4 becomes 5 and gives 10, 16 becomes 17
  // and gives 34. So 0 and 1 sound alike, as do 4 and 5.
  for (const Case c : {Case{0, 2}, Case{1, 2}, Case{4, 10}, Case{5, 10}, Case{16, 34}, Case{31, 62}}) {
    EXPECT_EQ(noise_move_interval(c.r6), c.interval) << int{c.r6};
  }
}

TEST(AyPsg, NoiseRegisterRepeatsAfter131071Moves) {
  AyPsg psg = fresh();
  const std::uint32_t start = psg.noise_shift;
  std::uint32_t shift = start;
  int moves = 0;
  int highs = 0;
  // The value equals the start before the first move, so the comparison only counts once something
  // has moved. The cap of 200,000 ends the loop if the register falls into a cycle that misses the
  // start.
  while ((moves == 0 || shift != start) && moves <= 200'000) {
    psg.step();
    if (psg.noise_shift != shift) {
      shift = psg.noise_shift;
      ++moves;
      highs += psg.noise_high ? 1 : 0;
    }
  }
  // 131,071 is 2^17 - 1.
  EXPECT_EQ(moves, 131'071);
  // Every 17-bit value but all ones comes once, so the output is high one time less than low.
  EXPECT_EQ(highs, 65'535);
}

// Both ends are included: ramp(31, 24) has eight values, and equal ends give a single one.
std::vector<int> ramp(int from, int to) {
  std::vector<int> out;
  for (int v = from;; v += from < to ? 1 : -1) {
    out.push_back(v);
    if (v == to) break;
  }
  return out;
}

std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

std::vector<int> repeated(int value, int count) { return std::vector<int>(count, value); }

// The envelope position after the restart and after each of the following periods.
std::vector<int> envelope_walk(std::uint8_t shape, std::size_t count) {
  AyPsg psg = fresh();
  // With a period of 1, each step() is one whole envelope period, so the walk records one position
  // per step.
  psg.store(11, 1);
  psg.store(13, shape);
  // The position is recorded before any step, so the list opens with the value the restart set: 31
  // for a falling shape, 0 for a rising one.
  std::vector<int> steps{psg.envelope_step};
  while (steps.size() < count) {
    psg.step();
    steps.push_back(psg.envelope_step);
  }
  return steps;
}

TEST(AyPsg, EnvelopeShapes) {
  struct Case {
    std::uint8_t shape;
    std::vector<int> expected;
  };
  // Shapes 8, 10, 12 and 14 keep repeating, so their lists run through two ramps and eight values
  // of the third. The others make one ramp and then hold. The held level need not be where the
  // ramp ended: 4 and 15 rise to 31 and drop to 0, while 11 falls to 0 and jumps to 31.
  const std::vector<Case> cases = {
      {0, join({ramp(31, 0), repeated(0, 8)})},
      {4, join({ramp(0, 31), repeated(0, 8)})},
      {8, join({ramp(31, 0), ramp(31, 0), ramp(31, 24)})},
      {9, join({ramp(31, 0), repeated(0, 8)})},
      {10, join({ramp(31, 0), ramp(0, 31), ramp(31, 24)})},
      {11, join({ramp(31, 0), repeated(31, 8)})},
      {12, join({ramp(0, 31), ramp(0, 31), ramp(0, 7)})},
      {13, join({ramp(0, 31), repeated(31, 8)})},
      {14, join({ramp(0, 31), ramp(31, 0), ramp(0, 7)})},
      {15, join({ramp(0, 31), repeated(0, 8)})},
  };
  for (const auto& c : cases) {
    // The expected list also sets how long the walk is, so both have the same length.
    EXPECT_EQ(envelope_walk(c.shape, c.expected.size()), c.expected) << "shape " << int{c.shape};
  }
}

TEST(AyPsg, EnvelopePeriodCountsSteps) {
  AyPsg psg = fresh();
  psg.store(11, 3);
  psg.store(13, 0x0C);  // rising saw
  std::vector<int> steps;
  for (int s = 0; s < 9; ++s) {
    psg.step();
    steps.push_back(psg.envelope_step);
  }
  // The restart loads a count of 3: two steps leave the position at 0 and the third moves it to 1.
  // After that it moves on every third step.
  EXPECT_EQ(steps, (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 3}));
}

TEST(AyPsg, SanitizeBringsCountersIntoRange) {
  AyPsg psg = fresh();
  // The fields are set directly, since store() would mask the values and leave sanitize() nothing
  // to do.
  psg.registers.fill(0xFF);
  psg.tone_count = {5000, 4096, 12};
  psg.noise_shift = 0xFFFFFFFF;
  psg.envelope_count = 0x20000;
  psg.envelope_step = 200;
  psg.envelope_direction = 5;
  psg.sanitize();
  EXPECT_EQ(psg.registers, (std::array<std::uint8_t, 16>{0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF, 0x1F, 0x1F,
                                                         0x1F, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF}));
  // Only counts above 4096 are lowered. 4096 itself and 12 stay as they are.
  EXPECT_EQ(psg.tone_count, (std::array<std::uint32_t, 3>{4096, 4096, 12}));
  // The shift register is cut to its 17 bits.
  EXPECT_EQ(psg.noise_shift, 0x1FFFFu);
  EXPECT_EQ(psg.envelope_count, 0x10000u);
  EXPECT_EQ(psg.envelope_step, 31);
  // Only the sign of the direction survives: 5 becomes 1 and -128 becomes -1.
  EXPECT_EQ(psg.envelope_direction, 1);
  psg.envelope_direction = -128;
  psg.sanitize();
  EXPECT_EQ(psg.envelope_direction, -1);
}

TEST(AyPsg, AdvanceEqualsSteppingOneByOne) {
  struct Setup {
    std::array<std::uint8_t, 6> tone_registers;
    std::uint8_t noise;
    std::uint16_t envelope_period;
    std::uint8_t shape;
  };
  // Noise periods 0, 1 and 2 (a reload on every step, then not), and envelopes that hold,
  // fall once, saw and triangle, with periods of 0, 1 and more.
  const Setup setups[] = {
      {{0, 0, 0, 0, 0, 0}, 0, 0, 0},           {{1, 0, 2, 0, 3, 0}, 1, 3, 0x0E},
      {{5, 0, 0xFF, 0x0F, 7, 1}, 31, 3, 0x08}, {{0x40, 0, 0x41, 0, 0x42, 0}, 17, 3, 0x0A},
      {{9, 0, 0, 0, 0, 0}, 2, 1, 0x09},        {{9, 0, 0, 0, 0, 0}, 0, 0, 0x0C},
      {{9, 0, 0, 0, 0, 0}, 1, 1, 0x0E},        {{9, 0, 0, 0, 0, 0}, 3, 0x1234, 0x0F},
  };
  for (const Setup& setup : setups) {
    for (const std::uint64_t steps : {1u, 2u, 3u, 7u, 13u, 14u, 27u, 64u, 1000u, 4431u}) {
      for (const int warm_up : {36, 37}) {
        AyPsg stepped;
        stepped.reset();
        // Registers 0 to 5 are the fine and coarse periods of the three channels, in pairs.
        for (unsigned r = 0; r < 6; ++r) stepped.store(r, setup.tone_registers[r]);
        stepped.store(6, setup.noise);
        // The cast keeps the low byte: a period of 0x1234 puts 0x34 in register 11 and 0x12 in
        // register 12.
        stepped.store(11, static_cast<std::uint8_t>(setup.envelope_period));
        stepped.store(12, static_cast<std::uint8_t>(setup.envelope_period >> 8));
        stepped.store(13, setup.shape);
        // Start from counters part-way through their periods, on either half of the noise.
        for (int i = 0; i < warm_up; ++i) stepped.step();
        // Copied after the warm-up, so both chips set out from the same state and differ only in
        // how they cover the steps.
        AyPsg advanced = stepped;
        for (std::uint64_t i = 0; i < steps; ++i) stepped.step();
        advanced.advance(steps);
        SCOPED_TRACE(testing::Message() << "noise " << int{setup.noise} << ", shape " << int{setup.shape} << ", "
                                        << steps << " steps after " << warm_up);
        EXPECT_EQ(advanced.tone_count, stepped.tone_count);
        EXPECT_EQ(advanced.tone_high, stepped.tone_high);
        EXPECT_EQ(advanced.noise_shift, stepped.noise_shift);
        EXPECT_EQ(advanced.noise_high, stepped.noise_high);
        EXPECT_EQ(advanced.noise_count, stepped.noise_count);
        EXPECT_EQ(advanced.envelope_count, stepped.envelope_count);
        EXPECT_EQ(advanced.envelope_step, stepped.envelope_step);
        EXPECT_EQ(advanced.envelope_direction, stepped.envelope_direction);
      }
    }
  }
}

// A loaded state may hold any count byte; the first reload then takes the period's bits in.
TEST(AyPsg, AdvanceFromAnyNoiseCount) {
  // Registers 0 and 1 give the same period, and 6 gives a longer one (7 once its low bit is set).
  for (const std::uint8_t noise : {0, 1, 6}) {
    for (unsigned count = 0; count < 256; ++count) {
      AyPsg stepped;
      stepped.reset();
      stepped.store(6, noise);
      // Written to the field directly, so that all 256 byte values are tried.
      stepped.noise_count = static_cast<std::uint8_t>(count);
      stepped.noise_shift = 0x1A5A5;
      AyPsg advanced = stepped;
      // This leaves the tones out, so only the noise fields are compared below.
      for (int i = 0; i < 300; ++i) stepped.step_noise_and_envelope();
      advanced.advance(300);
      // ASSERT ends the test at the first wrong count instead of reporting each one that follows.
      ASSERT_EQ(advanced.noise_count, stepped.noise_count) << count;
      ASSERT_EQ(advanced.noise_shift, stepped.noise_shift) << count;
      ASSERT_EQ(advanced.noise_high, stepped.noise_high) << count;
    }
  }
}

}  // namespace
}  // namespace plena
