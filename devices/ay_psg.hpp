#pragma once
#include <array>
#include <cstdint>

namespace plena {

// The tone, noise and envelope generators of the AY-3-8910 family, advanced one PSG step
// (8 cycles of the chip's own clock) at a time. It knows no time and no output stage; the
// owner (AySound) steps it and reads its outputs.
struct AyPsg {
  // What the chip keeps of a written value: the period and amplitude registers have
  // fewer bits than a byte.
  static constexpr std::array<std::uint8_t, 16> write_masks = {0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF,
                                                               0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF};

  std::uint8_t type = 0;
  std::array<std::uint8_t, 16> registers{};
  std::uint8_t port_a_input = 0xFF;
  std::uint8_t port_b_input = 0xFF;
  std::array<std::uint32_t, 3> tone_count{};
  std::array<bool, 3> tone_high{};
  // Bit 7 is the half-period flag: the shift register moves every second reload.
  std::uint8_t noise_count = 0;
  std::uint32_t noise_shift = 0xFFFF;
  bool noise_high = false;
  std::uint32_t envelope_count = 0;
  std::uint8_t envelope_step = 31;
  std::int8_t envelope_direction = -1;

  void reset();
  // Stores a register through its mask; R13 restarts the envelope, as on the chip.
  void store(unsigned r, std::uint8_t value);
  void restart_envelope();
  // One PSG step. It runs in the sound's inner loop, so it stays inline; the end of an
  // envelope period is rare and is not.
  void step() {
    for (unsigned c = 0; c < 3; ++c) {
      if (tone_count[c] > 1) {
        --tone_count[c];
      } else {
        tone_count[c] = tone_period(c);
        tone_high[c] = !tone_high[c];
      }
    }
    step_noise_and_envelope();
  }
  // The same as `steps` calls of step: the tone counters in one go, noise and envelope
  // step by step.
  void advance(std::uint64_t steps);
  void step_noise_and_envelope() {
    if ((noise_count & 0x7E) != 0) {
      --noise_count;
    } else {
      // Bit 7 flips on every reload, so the register moves on every second one; the low bit
      // left over is kept, which makes periods N and N | 1 equal.
      noise_count = static_cast<std::uint8_t>((noise_count + 0x80) | registers[6]);
      if ((noise_count & 0x80) == 0) {
        const std::uint32_t old = noise_shift;
        noise_high = ((old >> 15) & 1) != 0;
        noise_shift = ((old << 1) & 0x1FFFF) | (1u ^ ((old >> 13) & 1) ^ ((old >> 16) & 1));
      }
    }
    if (envelope_count > 1) {
      --envelope_count;
      return;
    }
    envelope_period_end();
  }
  void envelope_period_end();
  // Brings state-loaded counters back into the ranges the chip reaches by itself.
  void sanitize();

  std::uint32_t tone_period(unsigned channel) const noexcept {
    return registers[2 * channel] | ((registers[2 * channel + 1] & 0x0Fu) << 8);
  }
  std::uint32_t envelope_period() const noexcept { return registers[11] | (registers[12] << 8); }
};

}  // namespace plena
