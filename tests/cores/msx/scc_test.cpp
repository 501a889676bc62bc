/*
 * Tests the SCC's register map, step timing, output level and handling of out-of-range state.
 * Writes below 0x80 load the waves, then come periods from 0x80, volumes from 0x8A, the channel
 * enables at 0x8F and the test register at 0xE0. The tests run the chip with catch_up at rising
 * times and compare the reported levels and their cycles, or look straight into the channels.
 */
#include "cores/msx/scc.hpp"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace plena::cores::msx {
namespace {

struct Levels {
  std::vector<std::pair<std::uint64_t, std::int32_t>> changes;
  void operator()(std::uint64_t t, std::int32_t level) { changes.emplace_back(t, level); }
};

TEST(Scc, SharedWaveOfChannels3And4) {
  Scc scc;
  scc.write(0x65, 0x40, 0);
  EXPECT_EQ(scc.channels[3].wave[5], 0x40);
  EXPECT_EQ(scc.channels[4].wave[5], 0x40);
  scc.write(0x25, 0x11, 0);
  EXPECT_EQ(scc.channels[1].wave[5], 0x11);
  EXPECT_EQ(scc.read(0x25), 0x11);
  EXPECT_EQ(scc.read(0x65), 0x40);
}

TEST(Scc, PeriodWriteStepsOneCycleLaterWithoutAdvancing) {
  Scc scc;
  Levels levels;
  scc.write(0x00, 10, 0);
  scc.write(0x01, 20, 0);
  scc.write(0x8A, 15, 0);
  scc.write(0x8F, 0x01, 0);
  // Volume and enable are already set, so this period write starts the output: wave byte 0 sounds
  // at 1001 as 150 >> 4 = 9. The next step comes 101 cycles later, the period plus one, as 300 >>
  // 4 = 18.
  scc.write(0x80, 100, 1000);
  scc.catch_up(1000, levels);
  EXPECT_TRUE(levels.changes.empty());
  scc.catch_up(1001, levels);
  ASSERT_EQ(levels.changes.size(), 1u);
  EXPECT_EQ(levels.changes[0], (std::pair<std::uint64_t, std::int32_t>{1001, (10 * 15) >> 4}));
  EXPECT_EQ(scc.channels[0].counter, 0);
  scc.catch_up(1102, levels);
  ASSERT_EQ(levels.changes.size(), 2u);
  EXPECT_EQ(levels.changes[1], (std::pair<std::uint64_t, std::int32_t>{1102, (20 * 15) >> 4}));
  EXPECT_EQ(scc.channels[0].counter, 1);
  // A period of 8 stops the channel; its output stays.
  scc.write(0x80, 8, 1103);
  EXPECT_FALSE(scc.channels[0].running);
  scc.catch_up(100000, levels);
  EXPECT_EQ(levels.changes.size(), 2u);
  EXPECT_EQ(scc.channels[0].sample, 300);
}

TEST(Scc, TestRegisterReadsAndRotation) {
  Scc scc;
  for (int i = 0; i < 32; ++i) scc.write(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i + 1), 0);
  scc.channels[0].counter = 3;
  scc.write(0xE0, 0x40, 0);
  // Test bit 6 shifts the read by the channel's position: with counter 3, offset 0 returns wave
  // byte 3, which holds 4.
  EXPECT_EQ(scc.read(0x00), 4);
  EXPECT_EQ(scc.read(0x9F), 0xFF);
  EXPECT_EQ(scc.test, 0x40);
  // The read itself sets every test bit, and the wave writes that follow are then ignored.
  EXPECT_EQ(scc.read(0xE0), 0xFF);
  EXPECT_EQ(scc.test, 0xFF);
  scc.write(0x00, 0x55, 0);
  scc.write(0x60, 0x55, 0);
  EXPECT_EQ(scc.channels[0].wave[0], 1);
  EXPECT_EQ(scc.channels[3].wave[0], 0);
}

TEST(Scc, LevelStaysWithinItsRange) {
  for (const std::uint8_t value : {std::uint8_t{0x80}, std::uint8_t{0x7F}}) {
    Scc scc;
    Levels levels;
    for (int o = 0; o < 0x80; ++o) scc.write(static_cast<std::uint8_t>(o), value, 0);
    for (int c = 0; c < 5; ++c) {
      scc.write(static_cast<std::uint8_t>(0x8A + c), 15, 0);
      scc.write(static_cast<std::uint8_t>(0x80 + 2 * c), 20, 0);
    }
    scc.write(0x8F, 0x1F, 0);
    scc.catch_up(5000, levels);
    ASSERT_FALSE(levels.changes.empty());
    // Wave bytes are signed: five channels of -128 * 15 sum to -9600, and >> 4 gives -600; with
    // 127 the sum is 9525, which gives 595.
    EXPECT_EQ(levels.changes.back().second, value == 0x80 ? -600 : 595);
    EXPECT_GE(scc.last_output, Scc::level_min);
    EXPECT_LE(scc.last_output, 595);
  }
}

TEST(Scc, ResetKeepsWavesAndSanitizeMasks) {
  Scc scc;
  scc.write(0x03, 9, 0);
  scc.write(0x80, 50, 0);
  scc.reset();
  EXPECT_EQ(scc.channels[0].wave[3], 9);
  EXPECT_EQ(scc.channels[0].frequency, 0);
  EXPECT_EQ(scc.channels[0].volume, 15);
  // Fields are set directly to values beyond their limits. The period keeps 12 bits, the position
  // wraps to 200 & 31 = 8, and a channel with period 8 must not stay running.
  scc.channels[1].frequency = 0xFFFF;
  scc.channels[1].counter = 200;
  scc.channels[2].running = true;
  scc.channels[2].frequency = 8;
  scc.last_output = 5000;
  scc.sanitize();
  EXPECT_EQ(scc.channels[1].frequency, 0xFFF);
  EXPECT_EQ(scc.channels[1].counter, 200 & 31);
  EXPECT_FALSE(scc.channels[2].running);
  EXPECT_EQ(scc.last_output, 600);
}

}  // namespace
}  // namespace plena::cores::msx
