#include "cores/msx/ym2413.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cores/msx/machine_fixture.hpp"

namespace plena::cores::msx {
namespace {

constexpr double sample_rate = 3579545.0 / 72;

// Steps the chip as the machine does and keeps the finished samples, less the idle 36.
struct Chip {
  Ym2413 chip;
  std::vector<std::int32_t> samples;

  void run(std::uint32_t steps) {
    for (std::uint32_t i = 0; i < steps; ++i) {
      chip.generate();
      ++chip.steps;
      if (chip.cycles == 0) {
        samples.push_back(chip.sample - Ym2413::silent_sample);
        chip.last_output = chip.sample;
        chip.sample = 0;
      }
    }
  }
  // A register write with the pauses a program leaves: the channel registers take effect
  // at their channel's cycle within the next sample.
  void set(std::uint8_t reg, std::uint8_t value) {
    chip.write(0x7C, reg);
    run(6);
    chip.write(0x7D, value);
    run(36);
  }
  // The user instrument as a plain sine on the carrier: the modulator at total level 63
  // without vibrato, both at multiplier 1; the carrier attacks at once and holds.
  void sine_patch(std::uint8_t carrier_release) {
    const std::uint8_t regs[8] = {0x01, 0x21, 0x3F, 0x00, 0xF0, 0xF0, 0x00, carrier_release};
    for (std::uint8_t r = 0; r < 8; ++r) set(r, regs[r]);
  }
  void key(bool on) {
    set(0x30, 0x00);  // instrument 0, loudest
    set(0x10, 289 & 0xFF);
    set(0x20, static_cast<std::uint8_t>((on ? 0x10 : 0x00) | 4 << 1 | 289 >> 8));
  }
};

TEST(Ym2413, IdleChipSumsTo36AndWritesReachTheirRegisters) {
  Chip c;
  c.run(18 * 50);
  ASSERT_EQ(c.samples.size(), 50u);
  EXPECT_TRUE(std::all_of(c.samples.begin(), c.samples.end(), [](std::int32_t s) { return s == 0; }));
  c.set(0x15, 0xAB);
  EXPECT_EQ(c.chip.fnum[5], 0xAB);
  c.set(0x1B, 0xCD);  // low nibble 11 acts on channel 2
  EXPECT_EQ(c.chip.fnum[2], 0xCD);
  c.set(0x37, 0x9A);
  EXPECT_EQ(c.chip.inst[7], 9);
  EXPECT_EQ(c.chip.vol[7], 10);
  c.set(0x0E, 0x3F);
  EXPECT_EQ(c.chip.rhythm, 0x3F);
  EXPECT_EQ(c.chip.rm_enable & 0x80, 0x80);
  // An address of 0x40 or more is no register: the data that follows goes nowhere.
  c.set(0x45, 0x11);
  EXPECT_EQ(c.chip.fnum[5], 0xAB);
  EXPECT_EQ(c.chip.write_fm_address, 0);
}

// Channel 0 at block 4, F-number 289 should sound at 289 × 2^4 × 49716 / 2^19 ≈ 438.5 Hz.
TEST(Ym2413, UserInstrumentPlaysItsTone) {
  Chip c;
  c.sine_patch(0x00);
  c.key(true);
  c.samples.clear();
  c.run(18 * 40000);
  double first = -1, last = -1;
  int crossings = 0;
  std::int32_t peak = 0;
  for (std::size_t i = 2000; i < c.samples.size(); ++i) {
    peak = std::max(peak, c.samples[i]);
    const std::int32_t a = c.samples[i - 1], b = c.samples[i];
    if (a < 0 && b >= 0) {
      const double at = static_cast<double>(i - 1) + static_cast<double>(-a) / (b - a);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  EXPECT_GT(peak, 200);
  ASSERT_GT(crossings, 100);
  const double hz = (crossings - 1) / (last - first) * sample_rate;
  EXPECT_NEAR(hz, 438.5, 438.5 * 0.005);
}

TEST(Ym2413, TestModeBit2HoldsThePhases) {
  Chip c;
  c.sine_patch(0x00);
  c.key(true);
  c.run(18 * 100);
  const auto moving = c.chip.pg_phase;
  c.run(18);
  EXPECT_NE(c.chip.pg_phase, moving);
  c.set(0x0F, 0x04);
  const auto held = c.chip.pg_phase;
  c.run(18 * 10);
  EXPECT_EQ(c.chip.pg_phase, held);
  EXPECT_EQ(c.chip.pg_phase_next, 0u);
}

// Carrier slot 3 is envelope entry 2. A key-on while it releases first raises its level at
// rate 12 to 124, staying in release; only then does the attack start.
TEST(Ym2413, KeyOnDuringReleaseDampsFirst) {
  Chip c;
  c.sine_patch(0x08);
  c.key(true);
  c.run(18 * 200);
  EXPECT_EQ(c.chip.eg_level[2], 0);
  c.key(false);
  for (int i = 0; i < 20000 && c.chip.eg_level[2] < 40; ++i) c.run(18);
  const std::uint8_t from = c.chip.eg_level[2];
  ASSERT_GE(from, 40);
  ASSERT_LT(from, 124);
  c.key(true);
  int damping = 0;
  std::uint8_t previous = c.chip.eg_level[2];
  while (c.chip.eg_state[2] == 3 && damping < 2000) {
    EXPECT_GE(c.chip.eg_level[2], previous);
    previous = c.chip.eg_level[2];
    c.run(18);
    ++damping;
  }
  EXPECT_GE(previous, 124);
  EXPECT_EQ(c.chip.eg_state[2], 0);
  // Rate 12 adds one step on one to three of every four samples.
  EXPECT_GE(damping, (124 - from) / 2);
  EXPECT_LE(damping, (124 - from) * 4 + 20);
  c.run(18 * 4);
  EXPECT_LT(c.chip.eg_level[2], 20);
}

// A program plays the sine through ports 0x7C/0x7D; the machine's audio carries the tone.
TEST(Ym2413, AProgramPlaysThroughThePorts) {
  std::string source = "  di\n";
  const std::pair<int, int> writes[] = {{0, 0x01}, {1, 0x21}, {2, 0x3F},    {3, 0x00},    {4, 0xF0},   {5, 0xF0},
                                        {6, 0x00}, {7, 0x00}, {0x30, 0x00}, {0x10, 0x21}, {0x20, 0x19}};
  for (const auto& [reg, value] : writes) {
    source += "  ld a," + std::to_string(reg) + "\n  out (7Ch),a\n  nop\n  nop\n";
    source += "  ld a," + std::to_string(value) + "\n  out (7Dh),a\n  ld b,10\nw" + std::to_string(reg) +
              ":\n  djnz w" + std::to_string(reg) + "\n";
  }
  source += "stop:\n  jr stop\n";
  PLENA_ASSEMBLE(bios, source);
  auto machine = test::make_machine("msx-phc70fd2", bios);
  std::vector<std::int16_t> audio;
  for (int frame = 0; frame < 40; ++frame) {
    machine->run_frame();
    if (frame >= 10) audio.insert(audio.end(), machine->audio().begin(), machine->audio().end());
  }
  ASSERT_GT(audio.size(), 20000u);
  int crossings = 0;
  std::int16_t peak = 0;
  for (std::size_t i = 1; i < audio.size(); ++i) {
    peak = std::max(peak, audio[i]);
    if (audio[i - 1] < 0 && audio[i] >= 0) ++crossings;
  }
  EXPECT_GT(peak, 500);
  const double hz = crossings * 44100.0 / static_cast<double>(audio.size());
  EXPECT_NEAR(hz, 438.5, 10.0);
}

TEST(Ym2413, SanitizeAndTheMachine) {
  Ym2413 chip;
  chip.cycles = 40;
  chip.rm_select = 99;
  chip.eg_state.fill(0xFF);
  chip.block.fill(0xFF);
  chip.fnum.fill(0xFFFF);
  chip.patch.fb = 0xFF;
  chip.c_ksl = 0xFF;
  chip.sanitize();
  EXPECT_EQ(chip.cycles, 4u);
  EXPECT_EQ(chip.rm_select, 6u);
  EXPECT_EQ(chip.eg_state[17], 3);
  EXPECT_EQ(chip.block[8], 7);
  EXPECT_EQ(chip.fnum[0], 0x1FF);
  EXPECT_EQ(chip.patch.fb, 7);
  EXPECT_EQ(chip.c_ksl, 3);

  // An idle PHC-70FD2 keeps its sound level at 0; an NTSC frame makes 829 or 830 samples.
  auto machine = test::make_machine("msx-phc70fd2", std::vector<std::uint8_t>{0xF3, 0x18, 0xFE});
  for (int frame = 0; frame < 3; ++frame) {
    const std::uint64_t before = machine->fm.steps / 18;
    machine->run_frame();
    const std::uint64_t made = machine->fm.steps / 18 - before;
    EXPECT_TRUE(made == 829 || made == 830) << made;
    EXPECT_TRUE(std::all_of(machine->audio().begin(), machine->audio().end(), [](std::int16_t s) { return s == 0; }));
  }
  EXPECT_EQ(machine->fm.last_output, Ym2413::silent_sample);
  EXPECT_EQ(machine->fm.steps, machine->frame_start / 4);
  // The ports reach the chip at the time of the write.
  const std::uint64_t t = machine->cpu.tstates + 400;
  machine->write_port(0x7C, 0x10, t);
  machine->write_port(0x7D, 0x42, t + 40);
  machine->run_fm(t + 400);
  EXPECT_EQ(machine->fm.fnum[0], 0x42);
  // A chip that ran ahead of the CPU in a loaded state starts again.
  machine->fm.steps = machine->cpu.tstates;
  machine->fm.eg_level[4] = 3;
  machine->after_load();
  EXPECT_EQ(machine->fm.steps, machine->cpu.tstates / 4);
  EXPECT_EQ(machine->fm.eg_level[4], 127);
  EXPECT_EQ(machine->fm.rm_select, 6u);
}

}  // namespace
}  // namespace plena::cores::msx
