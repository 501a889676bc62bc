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
  void step();
  // Brings state-loaded counters back into the ranges the chip reaches by itself.
  void sanitize();

  std::uint32_t tone_period(unsigned channel) const noexcept {
    return registers[2 * channel] | ((registers[2 * channel + 1] & 0x0Fu) << 8);
  }
  std::uint32_t envelope_period() const noexcept { return registers[11] | (registers[12] << 8); }
};

}  // namespace plena
