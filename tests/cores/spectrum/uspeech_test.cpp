// The uSpeech interface: sample timing, intonation, and how the machine's bus reaches it.
#include <gtest/gtest.h>

#include <algorithm>

#include "cores/spectrum/machine_fixture.hpp"
#include "cores/spectrum/speech_roms.hpp"
#include "cores/spectrum/uspeech.hpp"

namespace plena::cores::spectrum {
namespace {

constexpr std::uint32_t cpu_clock = 3'500'000;
constexpr std::uint64_t frame_48k = 69888;
constexpr std::uint64_t period = std::uint64_t{cpu_clock} * Uspeech::sample_period;

Uspeech make_uspeech() {
  return Uspeech(test::passing_interface_rom(), test::voiced_speech_rom(), cpu_clock, 44100, frame_48k);
}

// Speech samples made in each of `frames` frames.
std::vector<std::uint64_t> samples_per_frame(Uspeech& speech, int frames) {
  std::vector<std::uint64_t> counts;
  for (int i = 0; i < frames; ++i) {
    const std::uint64_t before = speech.next_sample;
    speech.run_to(frame_48k);
    counts.push_back((speech.next_sample - before) / period);
    speech.end_frame(frame_48k);
  }
  return counts;
}

TEST(Uspeech, SamplesPerFrameFollowTheIntonation) {
  Uspeech speech = make_uspeech();
  for (const std::uint64_t n : samples_per_frame(speech, 100)) {
    EXPECT_TRUE(n == 195 || n == 196) << n;
  }
  speech.paged = true;
  speech.write(0x3001, 0, 100);
  EXPECT_EQ(speech.chip_clock, Uspeech::raised_clock);
  speech.end_frame(frame_48k);
  for (const std::uint64_t n : samples_per_frame(speech, 100)) {
    EXPECT_TRUE(n == 208 || n == 209) << n;
  }
}

TEST(Uspeech, TwoIntonationChangesKeepTheTiming) {
  Uspeech speech = make_uspeech();
  speech.paged = true;
  speech.run_to(1000);
  const std::uint64_t due = speech.next_sample;
  speech.write(0x3001, 0, 1000);
  EXPECT_EQ(speech.next_sample, due / Uspeech::normal_clock * Uspeech::raised_clock);
  speech.write_memory(0x3000, 0, 1000);  // an even address in the range: normal again
  EXPECT_EQ(speech.chip_clock, Uspeech::normal_clock);
  // Only the integer rescaling moved the next sample: it falls on the same T-state.
  EXPECT_EQ(speech.next_sample / Uspeech::normal_clock, due / Uspeech::normal_clock);
  EXPECT_LE(due - speech.next_sample, Uspeech::normal_clock);
}

TEST(Uspeech, WritesOnlyWhilePaged) {
  Uspeech speech = make_uspeech();
  speech.write(0x1000, 1, 10);
  EXPECT_FALSE(speech.chip.busy());
  speech.write(0x0038, 0, 20);
  EXPECT_TRUE(speech.paged);
  speech.write(0x1000, 1, 30);
  EXPECT_TRUE(speech.chip.busy());
  EXPECT_EQ(speech.read_busy(40), 1);
  speech.write(0x0038, 0, 50);
  EXPECT_FALSE(speech.paged);
}

TEST(Uspeech, TheMachineSpeaksThroughItsBus) {
  auto machine = test::make_machine("zx-spectrum-48k", true);
  machine->attach_uspeech(test::passing_interface_rom(), test::voiced_speech_rom(15, 40));
  SpectrumBus& bus = machine->bus;
  // A data read of 0x0038 pages the interface in; the allophone goes to 0x1000.
  EXPECT_EQ(bus.read_memory(0x0038, 100).value, 0xC3);
  machine->write_memory(0x1000, 1, 200);
  EXPECT_EQ(bus.read_memory(0x1000, 300).value, 1);
  EXPECT_EQ(machine->read_port(0x1000, 400).value & 1, 1);
  // A port read of 0x0038 pages it out again: 0x1000 is ROM once more.
  machine->read_port(0x0038, 500);
  EXPECT_FALSE(machine->uspeech->paged);
  machine->rom_bank(0)[0x1000] = 0x5A;
  EXPECT_EQ(bus.read_memory(0x1000, 600).value, 0x5A);
  // The speech is mixed with the beeper in the frame's samples.
  int loud = 0;
  for (int frame = 0; frame < 5; ++frame) {
    machine->end_frame();
    const auto samples = machine->samples();
    EXPECT_FALSE(samples.empty());
    loud += static_cast<int>(std::count_if(samples.begin(), samples.end(), [](std::int16_t s) { return s > 2000; }));
  }
  EXPECT_GT(loud, 0);
}

TEST(Uspeech, AfterLoadBoundsTheInterface) {
  Uspeech speech = make_uspeech();
  speech.chip_clock = 1'000'000;
  speech.next_sample = ~std::uint64_t{0};
  speech.after_load();
  EXPECT_EQ(speech.chip_clock, Uspeech::normal_clock);
  EXPECT_EQ(speech.next_sample, period);
}

}  // namespace
}  // namespace plena::cores::spectrum
