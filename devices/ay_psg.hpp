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
  // The same as `steps` calls of step: the tone counters in one go, the noise and the
  // envelope a count-down or a run of reloads at a time.
  void advance(std::uint64_t steps);
  void step_noise_and_envelope() {
    if ((noise_count & 0x7E) != 0) {
      --noise_count;
    } else {
      reload_noise();
    }
    if (envelope_count > 1) {
      --envelope_count;
      return;
    }
    envelope_period_end();
  }
  // Bit 7 flips on every reload, so the register moves on every second one; the low bit
  // left over is kept, which makes periods N and N | 1 equal.
  void reload_noise() {
    noise_count = static_cast<std::uint8_t>((noise_count + 0x80) | registers[6]);
    if ((noise_count & 0x80) == 0) {
      shift_noise(1);
    }
  }
  // Moves the noise shift register on, leaving in `noise_high` the bit the last move
  // shifted out. Up to 13 moves go at once: the bits they feed back (13 and 16 of each
  // state on the way) are all still bits of the starting state.
  void shift_noise(std::uint64_t shifts) {
    while (shifts != 0) {
      const auto k = static_cast<unsigned>(shifts < 13 ? shifts : 13);
      const std::uint32_t old = noise_shift;
      noise_high = ((old >> (16 - k)) & 1) != 0;
      const std::uint32_t fed = ~((old >> (14 - k)) ^ (old >> (17 - k))) & ((1u << k) - 1);
      noise_shift = ((old << k) & 0x1FFFF) | fed;
      shifts -= k;
    }
  }
  void envelope_period_end();
  void advance_noise(std::uint64_t steps);
  void advance_envelope(std::uint64_t steps);
  // Brings state-loaded counters back into the ranges the chip reaches by itself.
  void sanitize();

  std::uint32_t tone_period(unsigned channel) const noexcept {
    return registers[2 * channel] | ((registers[2 * channel + 1] & 0x0Fu) << 8);
  }
  std::uint32_t envelope_period() const noexcept { return registers[11] | (registers[12] << 8); }
};

}  // namespace plena
