// The SP0256 alone: its tables, the idle chip and hand-made allophones.
#include <gtest/gtest.h>

#include <vector>

#include "cores/spectrum/sp0256.hpp"
#include "cores/spectrum/speech_roms.hpp"

namespace plena::cores::spectrum {
namespace {

std::vector<std::int16_t> samples_of(Sp0256& chip, int count) {
  std::vector<std::int16_t> out;
  for (int i = 0; i < count; ++i) out.push_back(chip.next_sample());
  return out;
}

TEST(Sp0256, CoefficientTable) {
  EXPECT_EQ(sp0256_coef(0x80), 0);
  EXPECT_EQ(sp0256_coef(0x01), -9);
  EXPECT_EQ(sp0256_coef(0xFF), 9);
  EXPECT_EQ(sp0256_coef(0x00), 0);
  EXPECT_EQ(sp0256_q(37), 297);
  EXPECT_EQ(sp0256_q(69), 425);
  EXPECT_EQ(sp0256_q(97), 481);
  EXPECT_EQ(sp0256_q(127), 511);
}

TEST(Sp0256, AnIdleChipIsSilentForEver) {
  Sp0256 chip(test::voiced_speech_rom());
  for (int i = 0; i < 20000; ++i) {
    ASSERT_EQ(chip.next_sample(), 0) << i;
  }
  EXPECT_FALSE(chip.busy());
  EXPECT_TRUE(chip.halted);
}

// The busy bit holds until the idle period ends, then the allophone's pulses come out
// every period, then the pause and the halt.
TEST(Sp0256, AnAllophonePlaysItsPeriods) {
  for (const bool empty_load : {false, true}) {
    SCOPED_TRACE(empty_load ? "after a load of nothing" : "plain");
    Sp0256 chip(test::voiced_speech_rom(5, 50, empty_load));
    samples_of(chip, 10);  // somewhere inside an idle period
    chip.latch(1);
    // The sample that takes the allophone up clears the bit and is the first pulse.
    std::vector<std::int16_t> played;
    while (chip.busy()) {
      played.push_back(chip.next_sample());
      ASSERT_LE(played.size(), 64u);
    }
    EXPECT_GT(played.size(), 1u);
    const auto rest = samples_of(chip, 400);
    played.insert(played.end(), rest.begin(), rest.end());
    std::vector<int> peaks;
    for (int i = 0; i < static_cast<int>(played.size()); ++i) {
      if (played[i] != 0) {
        EXPECT_EQ(played[i], test::voiced_peak) << i;
        peaks.push_back(i);
      }
    }
    ASSERT_EQ(peaks.size(), 5u);
    for (std::size_t k = 1; k < peaks.size(); ++k) EXPECT_EQ(peaks[k] - peaks[k - 1], 50);
    EXPECT_TRUE(chip.halted);
    EXPECT_TRUE(chip.silent);
    EXPECT_FALSE(chip.busy());
  }
}

TEST(Sp0256, ASecondAllophoneWaitsForTheFirst) {
  Sp0256 chip(test::voiced_speech_rom(5, 50));
  chip.latch(1);
  while (chip.busy()) chip.next_sample();
  samples_of(chip, 3);
  chip.latch(1);
  EXPECT_TRUE(chip.busy());
  chip.latch(2);  // refused while one is latched
  EXPECT_EQ(chip.ald, 16u);
  int busy_samples = 0;
  while (chip.busy() && busy_samples < 1000) {
    chip.next_sample();
    ++busy_samples;
  }
  // The first allophone's five periods and its pause run before the second is taken.
  EXPECT_GT(busy_samples, 4 * 50);
  EXPECT_FALSE(chip.busy());
}

TEST(Sp0256, AZeroRomReturnsAtOnce) {
  Sp0256 chip(std::vector<std::uint8_t>(2048, 0));
  chip.latch(5);
  const auto played = samples_of(chip, 200);
  EXPECT_TRUE(std::all_of(played.begin(), played.end(), [](std::int16_t s) { return s == 0; }));
  EXPECT_FALSE(chip.busy());
  EXPECT_TRUE(chip.halted);
}

// A ROM of jumps to themselves never loads parameters: the chip gives the allophone up.
TEST(Sp0256, EndlessJumpsEndTheAllophone) {
  test::SpeechRomBuilder b;
  b.at_allophone(1);
  b.instruction(14, 0);  // jump to page | 0 | operand reversed: back to the entry
  b.put(0x40, 8);        // reversed 0x02 << 3 = bit 16: allophone 1's entry at 0x8010
  Sp0256 chip(b.rom);
  chip.latch(1);
  const auto played = samples_of(chip, 300);
  EXPECT_TRUE(std::all_of(played.begin(), played.end(), [](std::int16_t s) { return s == 0; }));
  EXPECT_FALSE(chip.busy());
}

TEST(Sp0256, AfterLoadBoundsTheFields) {
  Sp0256 chip(test::voiced_speech_rom());
  chip.pc = 0xFFFFFFFF;
  chip.stack = 0x12345678;
  chip.page = 0xFFFFFFFF;
  chip.ald = 0xFFFF;
  chip.mode = 0xFF;
  chip.cnt = -100;
  chip.rpt = 100000;
  chip.per = 0x12345;
  chip.after_load();
  EXPECT_EQ(chip.pc, 0x7FFFFu);
  EXPECT_EQ(chip.stack, 0x45678u);
  EXPECT_EQ(chip.page, 0x7FFFFu);
  EXPECT_EQ(chip.ald, 0xFF0u);
  EXPECT_EQ(chip.mode, 0x3Fu);
  EXPECT_EQ(chip.cnt, -1);
  EXPECT_EQ(chip.rpt, 255);
  EXPECT_LE(chip.per, 0xFFu);
}

}  // namespace
}  // namespace plena::cores::spectrum
