/*
 * Tests the sound chip as the rest of the machine meets it: registers selected and written at a
 * cycle time, frames ended, samples mixed into an output buffer, and state saved and loaded. Times
 * count from the start of the current frame, and end_frame() closes that frame and makes its
 * samples ready in finished(). Most tests go through write() and read(), which also move the
 * selected register. The state tests build on busy() and saved(), then edit bytes at known offsets
 * to see what loading accepts, clamps or refuses.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "devices/ay_sound.hpp"
#include "sdk/bytes.hpp"
#include "sdk/state_reader.hpp"
#include "sdk/state_writer.hpp"

namespace plena {
namespace {

AyConfig config(std::uint8_t type, std::uint8_t stereo, std::int16_t gain = 18000) {
  return AyConfig{.type = type,
                  .clock = 3'500'000,
                  .step_cycles = 16,
                  .rate = 44'100,
                  .frame_cycles = 69'888,
                  .gain = gain,
                  .stereo = stereo};
}

void write(AySound& ay, std::uint8_t r, std::uint8_t value, std::uint64_t t = 0) {
  ay.select(r);
  ay.write_register(value, t);
}

std::uint8_t read(AySound& ay, std::uint8_t r) {
  ay.select(r);
  return ay.read_register();
}

TEST(AySound, RegisterWritesAreMasked) {
  AySound ay(config(1, 0));
  write(ay, 1, 0xFF);
  EXPECT_EQ(read(ay, 1), 0x0F);
  write(ay, 13, 0xFF);
  EXPECT_EQ(read(ay, 13), 0x0F);
  EXPECT_EQ(ay.psg().envelope_step, 0);
  EXPECT_EQ(ay.psg().envelope_direction, 1);
  // The latch is taken modulo 16.
  write(ay, 0x18, 0xAB);
  // 0x18 selects register 8, which keeps the low five bits of 0xAB: 0x0B.
  EXPECT_EQ(read(ay, 8), 0x0B);
}

TEST(AySound, PortReads) {
  struct Case {
    const char* name;
    std::uint8_t type;
    // Bit 6 makes port A an output and bit 7 does the same for port B. An output pin reads high
    // only if both the register and the outside input are high: 0x3C & 0xF0 = 0x30 and 0x5A & 0x0F
    // = 0x0A.
    std::uint8_t r7;
    std::uint8_t r;
    std::uint8_t expected;
  };
  // Port inputs 0xF0 (A) and 0x0F (B); registers R14 = 0x3C, R15 = 0x5A.
  const std::vector<Case> cases = {
      {"port A input", 0, 0x00, 14, 0xF0},
      {"port A output pulls pins low", 0, 0x40, 14, 0x30},
      {"port B input", 0, 0x00, 15, 0x0F},
      {"port B output", 0, 0x80, 15, 0x0A},
      {"AY-3-8912 R15 as input reads pulled up", 1, 0x00, 15, 0xFF},
      {"AY-3-8912 R15 as output reads the register", 1, 0x80, 15, 0x5A},
      {"AY-3-8912 port A output", 1, 0x40, 14, 0x30},
      {"other types read R15 back", 2, 0x00, 15, 0x5A},
  };
  for (const auto& c : cases) {
    AySound ay(config(c.type, 0));
    ay.set_port_a_input(0xF0);
    ay.set_port_b_input(0x0F);
    write(ay, 14, 0x3C);
    write(ay, 15, 0x5A);
    write(ay, 7, c.r7);
    EXPECT_EQ(read(ay, c.r), c.expected) << c.name;
  }
}

TEST(AySound, ChannelLevels) {
  struct Case {
    const char* name;
    std::uint8_t stereo;
    std::uint8_t r7;
    std::array<std::uint8_t, 3> amplitudes;
    std::int16_t left;
    std::int16_t right;
  };
  // Each channel has a third of the gain, so one at full volume gives 18,000 / 3 = 6,000. Stereo
  // mode 1 sends A left, C right and B to both sides, and mode 2 swaps B and C. In the last row,
  // level 8 gives 3695 × 18000 / 65535 = 1014 after rounding down.
  const std::vector<Case> cases = {
      // Disabled tone and noise count as high: the amplitude is heard as a steady level.
      {"mono all off at 15 is full", 0, 0x3F, {15, 15, 15}, 18000, 0},
      {"mono tones low are silent", 0, 0x00, {15, 15, 15}, 0, 0},
      {"mono tone enabled, noise disabled, tone low", 0, 0x38, {15, 15, 15}, 0, 0},
      {"ABC A alone", 1, 0x3F, {15, 0, 0}, 6000, 0},
      {"ABC B alone", 1, 0x3F, {0, 15, 0}, 6000, 6000},
      {"ABC C alone", 1, 0x3F, {0, 0, 15}, 0, 6000},
      {"ACB C alone", 2, 0x3F, {0, 0, 15}, 6000, 6000},
      {"ACB B alone", 2, 0x3F, {0, 15, 0}, 0, 6000},
      {"unknown stereo mode is silent", 3, 0x3F, {15, 15, 15}, 0, 0},
      {"mono level 8", 0, 0x3F, {8, 0, 0}, 3695 * 18000 / 65535, 0},
  };
  for (const auto& c : cases) {
    AySound ay(config(1, c.stereo));
    write(ay, 7, c.r7);
    for (std::uint8_t ch = 0; ch < 3; ++ch) write(ay, 8 + ch, c.amplitudes[ch]);
    // No time passes between the writes and this check: a write at cycle 0 already updates the
    // level, with the tone outputs still low.
    EXPECT_EQ(ay.left().level(), c.left) << c.name;
    if (c.stereo != 0) {
      ASSERT_NE(ay.right(), nullptr);
      EXPECT_EQ(ay.right()->level(), c.right) << c.name;
    } else {
      // Mono has no right side at all, so callers must check the pointer before using it.
      EXPECT_EQ(ay.right(), nullptr);
    }
  }
}

// A frame caught up in one go gives the samples of the same frame caught up at every PSG
// step (a write to the I/O port register brings the chip up to its time and changes
// nothing heard), whichever of tones, noise and envelope the heard channels take.
TEST(AySound, CatchingUpInOneGoMatchesStepByStep) {
  struct Case {
    const char* name;
    std::uint8_t r7;
    std::array<std::uint8_t, 3> volumes;
  };
  const std::vector<Case> cases = {
      {"one tone", 0x3E, {12, 0, 0}},
      {"three tones of their own periods", 0x38, {15, 9, 4}},
      {"a tone and a steady channel", 0x3E, {7, 11, 0}},
      {"a heard tone beside a silent one", 0x3C, {0, 13, 0}},
      {"tone and noise", 0x36, {10, 6, 0}},
      {"envelope on a silent channel", 0x38, {14, 0x10, 0}},
      {"envelope heard", 0x3F, {0x10, 3, 0}},
      {"all silent", 0x00, {0, 0, 0}},
  };
  const AyConfig settings = config(1, 1);
  const std::uint64_t frame = settings.frame_cycles;
  for (const auto& c : cases) {
    // Index 0 holds the run caught up in one go, index 1 the run caught up at each step.
    std::array<std::vector<std::int16_t>, 2> heard;
    for (int by_step = 0; by_step < 2; ++by_step) {
      AySound ay(settings);
      // Channel A gets period 0x37, B 0x151 and C 0x0D, so the tones drift against each other. The
      // noise period and the repeating envelope are the same in every case.
      const std::array<std::uint8_t, 14> registers{0x37, 0x00,         0x51,         0x01,         0x0D, 0x00, 0x07,
                                                   c.r7, c.volumes[0], c.volumes[1], c.volumes[2], 0x20, 0x00, 0x0E};
      for (std::uint8_t r = 0; r < registers.size(); ++r) write(ay, r, registers[r], 0);
      std::vector<std::int16_t> out;
      // mix_into() fills only the room already reserved. A stereo frame needs at most 2 × 881 =
      // 1,762 values.
      out.reserve(4000);
      for (int f = 0; f < 3; ++f) {
        // The first run skips this loop, as by_step is 0.
        for (std::uint64_t t = 16; by_step != 0 && t < frame / 2; t += 16) write(ay, 14, 0xFF, t);
        // Both runs change channel B's period in mid-frame, so catching up must also start from
        // counters that are part-way through.
        write(ay, 2, static_cast<std::uint8_t>(0x51 + 40 * f), frame / 2);
        for (std::uint64_t t = frame / 2; by_step != 0 && t < frame; t += 16) write(ay, 14, 0xFF, t);
        ay.end_frame(frame);
        // The base is silence, so the output holds the chip's two sides and nothing else.
        ay.mix_into(std::vector<std::int16_t>(ay.left().finished().size(), 0), out);
        heard[by_step].insert(heard[by_step].end(), out.begin(), out.end());
      }
    }
    // Two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(heard[0].empty()) << c.name;
    EXPECT_EQ(heard[0], heard[1]) << c.name;
  }
}

TEST(AySound, EnvelopeModeUsesHalfTheEnvelopeStep) {
  AySound ay(config(1, 0, 32767));
  write(ay, 7, 0x3F);
  write(ay, 11, 0xFF);  // a long period: the step stays put
  write(ay, 13, 0x00);  // falling from 31
  write(ay, 8, 0x10);
  // Step 31 halves to 15, the top volume. One channel's share is 21845 of 65535, a third of the
  // gain: 10,922.
  EXPECT_EQ(ay.left().level(), 21845 * 32767 / 65535);
}

TEST(AySound, MixSaturatesAndFitsTheOutputRoom) {
  AySound mono(config(1, 0));
  write(mono, 7, 0x3F);
  write(mono, 8, 15);  // 6000 at gain 18000
  mono.end_frame(69'888);
  const std::size_t count = mono.left().finished().size();
  ASSERT_GE(count, 880u);

  // 30,000 + 6,000 passes the 16-bit limit and is held at 32,767. The second sample shows a sum
  // that fits: -32,000 + 6,000 = -26,000.
  std::vector<std::int16_t> base(count, 30'000);
  base[1] = -32'000;
  std::vector<std::int16_t> out;
  out.reserve(2000);
  mono.mix_into(base, out);
  ASSERT_EQ(out.size(), count);
  EXPECT_EQ(out[0], 32'767);
  EXPECT_EQ(out[1], -26'000);

  std::vector<std::int16_t> small;
  small.reserve(10);
  const auto* storage = small.data();
  mono.mix_into(base, small);
  EXPECT_EQ(small.size(), 10u);
  // The same address shows that the buffer was filled in place and never reallocated, though the
  // frame had far more samples than room.
  EXPECT_EQ(small.data(), storage);

  AySound stereo(config(1, 1));
  write(stereo, 7, 0x3F);
  write(stereo, 8, 15);
  stereo.end_frame(69'888);
  std::vector<std::int16_t> pairs;
  pairs.reserve(2000);
  stereo.mix_into(std::vector<std::int16_t>(5, 30'000), pairs);
  // The mono base goes to both sides. Channel A is heard only on the left, so left values saturate
  // while right ones stay at 30,000.
  EXPECT_EQ(pairs, (std::vector<std::int16_t>{32767, 30000, 32767, 30000, 32767, 30000, 32767, 30000, 32767, 30000}));
  small.clear();
  small.reserve(11);
  stereo.mix_into(std::vector<std::int16_t>(100, 1), small);
  // Room for 11 values takes five whole pairs. The odd place stays unused, since half a pair would
  // swap the sides of all that follows.
  EXPECT_EQ(small.size(), 10u);
}

TEST(AySound, FamilyConfigurationsFillEveryFrame) {
  struct Case {
    const char* name;
    AyConfig config;
  };
  const std::vector<Case> cases = {
      {"Spectrum", AyConfig{1, 3'546'900, 16, 44'100, 70'908, 18000, 1}},
      {"CPC", AyConfig{1, 4'000'000, 32, 44'100, 91'136, 24000, 2}},
      {"MSX", AyConfig{0, 3'579'545, 16, 44'100, 142'728, 20000, 0}},
  };
  for (const auto& c : cases) {
    AySound ay(c.config);
    const std::uint64_t frame = c.config.frame_cycles;
    // A frame is rarely a whole number of samples, so each one gives the exact figure rounded down
    // or up. For the Spectrum row that is about 881.6, hence 881 or 882.
    const std::uint64_t low = frame * c.config.rate / c.config.clock;
    const std::uint64_t high = (frame * c.config.rate + c.config.clock - 1) / c.config.clock;
    std::vector<std::int16_t> out;
    // Room for both sides at the larger size, so mix_into() never cuts a frame short here.
    out.reserve(2 * (high + 2));
    std::uint64_t total = 0;
    for (int f = 0; f < 100; ++f) {
      // The three writes come in rising time order within the frame.
      write(ay, 7, 0x38, 100);
      write(ay, 0, static_cast<std::uint8_t>(50 + f), frame / 3);
      write(ay, 8, 15, frame / 2);
      ay.end_frame(frame);
      const std::size_t n = ay.left().finished().size();
      EXPECT_TRUE(n == low || n == high) << c.name << " frame " << f << ": " << n;
      total += n;
      ay.mix_into(std::vector<std::int16_t>(n, 0), out);
      EXPECT_EQ(out.size(), c.config.stereo == 0 ? n : 2 * n) << c.name;
    }
    // Over 100 frames the fractions add up: no sample is lost or made up.
    EXPECT_EQ(total, 100 * frame * c.config.rate / c.config.clock) << c.name;
  }
}

TEST(AySound, ResetKeepsTheSampleTiming) {
  AySound ay(config(1, 0));
  write(ay, 7, 0x3F, 10);
  write(ay, 8, 15, 10);
  write(ay, 3, 7, 10);
  // Leaves the selected register at 9, so the check for 0 below shows that the reset cleared it.
  ay.select(9);
  const std::uint64_t next = ay.next_step();
  ay.reset(20);
  EXPECT_EQ(ay.selected(), 0);
  EXPECT_EQ(ay.psg().registers, (std::array<std::uint8_t, 16>{}));
  EXPECT_EQ(ay.left().level(), 0);
  // The reset catches the chip up to cycle 20, and one step falls between cycles 10 and 20. The
  // next step therefore moves on by 16 instead of starting over.
  EXPECT_EQ(ay.next_step(), next + 16);
}

TEST(AySound, LoadRegistersMasksAndRestartsTheEnvelope) {
  AySound ay(config(1, 1));
  std::array<std::uint8_t, 16> values;
  values.fill(0xFF);
  // Shape 0x0E rises, so the restarted envelope must stand at 0.
  values[13] = 0x0E;
  ay.load_registers(values, 0x1E, 0);
  EXPECT_EQ(ay.psg().registers, (std::array<std::uint8_t, 16>{0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF, 0x1F,
                                                              0x1F, 0x1F, 0xFF, 0xFF, 0x0E, 0xFF, 0xFF}));
  // The selected register is taken modulo 16, so 0x1E becomes 0x0E.
  EXPECT_EQ(ay.selected(), 0x0E);
  EXPECT_EQ(ay.psg().envelope_step, 0);
  EXPECT_EQ(ay.psg().envelope_count, 0xFFFFu);
}

// The payload sizes of the blocks a state holds, by name, in order.
std::vector<std::pair<std::string, std::uint32_t>> block_sizes(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::pair<std::string, std::uint32_t>> out;
  std::size_t p = 0;
  while (p < bytes.size()) {
    // A block is one byte of name length, the name, two bytes skipped here, a four-byte
    // little-endian size and then the payload. For "ay-sound" that is 1 + 8 + 2 + 4 = 15 bytes
    // before a payload of 9, so the next block starts at 24.
    const std::size_t name_length = bytes[p];
    std::string name(bytes.begin() + static_cast<long>(p) + 1, bytes.begin() + static_cast<long>(p + 1 + name_length));
    const std::uint32_t size = sdk::load_u32_le(&bytes[p + 1 + name_length + 2]);
    out.emplace_back(name, size);
    p += 1 + name_length + 2 + 4 + size;
  }
  return out;
}

std::vector<std::uint8_t> saved(const AySound& ay) {
  sdk::StateWriter writer;
  ay.save_state(writer);
  return *writer.finish();
}

// A chip in the middle of a tune: tones, noise and a running envelope.
AySound busy(std::uint8_t stereo) {
  AySound ay(config(1, stereo));
  const std::array<std::uint8_t, 14> tune = {0x55, 0x01, 0x23, 0x02, 0x99, 0x00, 0x07,
                                             0x30, 0x0F, 0x1A, 0x10, 0x40, 0x00, 0x0E};
  // The writes are spread from cycle 100 to 13,100, so each takes effect at a different point of
  // the frame.
  for (std::uint8_t r = 0; r < tune.size(); ++r) write(ay, r, tune[r], 100 + r * 1000);
  ay.end_frame(69'888);
  // 30,001 is no multiple of 16, so the state is taken between two steps and part-way through a
  // frame.
  write(ay, 9, 12, 30'001);
  return ay;
}

TEST(AySound, StateBlocksAndRoundTrip) {
  for (std::uint8_t stereo : {0, 1}) {
    AySound a = busy(stereo);
    const auto bytes = saved(a);
    // The "ay-sound" payload is the selected register in one byte and the next step in eight. Each
    // output side adds a "beeper" block of its own, so stereo has two.
    std::vector<std::pair<std::string, std::uint32_t>> expected = {{"ay-sound", 9}, {"ay-psg", 43}, {"beeper", 26}};
    if (stereo != 0) expected.emplace_back("beeper", 26);
    EXPECT_EQ(block_sizes(bytes), expected);

    AySound b(config(1, stereo));
    sdk::StateReader reader(bytes);
    b.load_state(reader);
    ASSERT_TRUE(reader.finish());
    b.sanitize();
    // sanitize() must leave a valid state untouched, or the bytes would differ here.
    EXPECT_EQ(saved(b), bytes);

    // Both run on identically from there; the samples of the frame the state was taken in
    // are not part of it, so the frame after is compared.
    for (AySound* ay : {&a, &b}) {
      write(*ay, 0, 0x10, 40'000);
      ay->end_frame(69'888);
      write(*ay, 0, 0x20, 1'000);
      ay->end_frame(69'888);
    }
    const auto sa = a.left().finished();
    const auto sb = b.left().finished();
    // The form with both ends also fails when the two lengths differ.
    EXPECT_TRUE(std::equal(sa.begin(), sa.end(), sb.begin(), sb.end()));
    EXPECT_EQ(saved(a), saved(b));
  }
}

TEST(AySound, SanitizeClampsALoadedState) {
  auto bytes = saved(busy(1));
  // "ay-sound" is 15 bytes of header and 9 of payload; "ay-psg"'s payload starts 13 later.
  const std::size_t sound = 15;
  const std::size_t psg = 24 + 13;
  for (int i = 0; i < 8; ++i) bytes[sound + 1 + i] = 0xFF;  // next_step
  bytes[sound] = 0xF3;                                      // selected
  // The payload opens with the registers, so register 6 is at offset 6.
  bytes[psg + 6] = 0xFF;                                    // R6
  bytes[psg + 41] = 200;                                    // envelope_step
  bytes[psg + 42] = 5;                                      // envelope_direction
  AySound ay(config(1, 1));
  sdk::StateReader reader(bytes);
  ay.load_state(reader);
  ASSERT_TRUE(reader.finish());
  ay.sanitize();
  EXPECT_EQ(ay.psg().registers[6], 0x1F);
  EXPECT_EQ(ay.psg().envelope_step, 31);
  EXPECT_EQ(ay.psg().envelope_direction, 1);
  // 0xF3 modulo 16 is 3.
  EXPECT_EQ(ay.selected(), 0x03);
  // A next step beyond the frame is brought back to the frame's length.
  EXPECT_EQ(ay.next_step(), 69'888u);
  // The chip still sounds in the next frame rather than waiting for a step far away.
  write(ay, 8, 15, 100);
  ay.end_frame(69'888);
  // The step due at cycle 69,888 is taken as the frame ends, which puts the next at 69,904. Less
  // the frame's length, that is 16.
  EXPECT_EQ(ay.next_step(), 16u);
}

TEST(AySound, BadStateNamesTheFieldAndChangesNothing) {
  struct Case {
    std::size_t offset;  // into the "ay-psg" payload
    std::uint8_t value;
    const char* error;
  };
  // Both fields are flags, for which neither 2 nor 0xFF is accepted.
  const std::vector<Case> cases = {
      {20, 2, "estado incompleto: bloque 'ay-psg', campo 'tone_high'"},
      {36, 0xFF, "estado incompleto: bloque 'ay-psg', campo 'noise_high'"},
  };
  for (const auto& c : cases) {
    auto bytes = saved(busy(0));
    bytes[24 + 13 + c.offset] = c.value;
    AySound ay(config(1, 0));
    // Saved before loading, so the last check can show that a refused state leaves the chip
    // exactly as it was.
    const auto before = saved(ay);
    sdk::StateReader reader(bytes);
    ay.load_state(reader);
    // load_state() returns nothing to test here. The error is kept in the reader until finish() is
    // called.
    const auto result = reader.finish();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.error);
    EXPECT_EQ(saved(ay), before);
  }
  // A state cut inside the sampler's block.
  auto bytes = saved(busy(0));
  bytes.resize(bytes.size() - 4);
  // The "beeper" block starts at 24 + 13 + 43 = 80, and its size follows 1 + 6 + 2 bytes later.
  // Lowering 26 to 22 matches the four bytes cut off, so the block is whole by its own count and
  // the failure comes from the field that no longer fits.
  bytes[24 + 13 + 43 + 9] = 22;  // the "beeper" block now claims 22 bytes
  AySound ay(config(1, 0));
  sdk::StateReader reader(bytes);
  ay.load_state(reader);
  EXPECT_EQ(reader.finish().error(), "estado incompleto: bloque 'beeper', campo 'accumulator'");
}

}  // namespace
}  // namespace plena
