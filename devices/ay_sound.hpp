#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "devices/ay_psg.hpp"
#include "devices/level_sampler.hpp"
#include "sdk/state_fields.hpp"

namespace plena {

struct AyConfig {
  // 0 AY-3-8910 (ports A and B), 1 AY-3-8912 (port A only); other values read R15 back.
  std::uint8_t type = 0;
  // Machine cycles per second, for the samplers.
  std::uint32_t clock = 0;
  // Machine cycles per PSG step (8 cycles of the chip's clock); 0 is taken as 1.
  std::uint32_t step_cycles = 0;
  std::uint32_t rate = 0;
  // Sizes the sample buffers; 0 is taken as 1.
  std::uint64_t frame_cycles = 0;
  // Output amplitude with all three channels at full volume; negative is taken as 0.
  std::int16_t gain = 0;
  // 0 mono, 1 ABC, 2 ACB.
  std::uint8_t stereo = 0;
};

// The AY-3-8910 / AY-3-8912 / YM2149 as a family sees it: sixteen registers behind a
// selected address, the PSG advanced lazily up to each call's cycle (counted from the start
// of the frame), and one sampler per output side. The family latches the register number
// and decodes the ports; nothing here knows a port.
class AySound {
 public:
  // Amplitude of the 16 volume levels; three channels at level 15 sum to 65535.
  static constexpr std::array<std::uint16_t, 16> volume_table = {0,    300,  447,  635,  925,   1351,  1851,  2991,
                                                                 3695, 5782, 7705, 9829, 12460, 15014, 18528, 21845};

  explicit AySound(const AyConfig& config);

  // The family's address latch; the number is used modulo 16.
  void select(std::uint8_t r) noexcept { selected_ = r; }
  std::uint8_t selected() const noexcept { return selected_; }

  void write_register(std::uint8_t value, std::uint64_t t);
  // The value the CPU reads at the selected register; the I/O ports show the pins' input,
  // pulled low by the register where the port is an output.
  std::uint8_t read_register() const noexcept;
  // A snapshot's registers: all stored through their masks, the envelope restarted.
  void load_registers(std::span<const std::uint8_t, 16> values, std::uint8_t selected, std::uint64_t t);
  // The machine's reset: the sample timing and the samplers carry on.
  void reset(std::uint64_t t);
  void end_frame(std::uint64_t frame_length);
  // Adds the chip's finished samples to the family's own (mono base samples, heard on both
  // sides in stereo) with saturation; out's reserved room bounds the result, so the caller's
  // vector never reallocates.
  void mix_into(std::span<const std::int16_t> base, std::vector<std::int16_t>& out) const;

  void set_port_a_input(std::uint8_t value) noexcept { psg_.port_a_input = value; }
  void set_port_b_input(std::uint8_t value) noexcept { psg_.port_b_input = value; }

  void sanitize();
  // Blocks "ay-sound", "ay-psg" and one "beeper" per sampler.
  void save_state(sdk::StateWriter& writer) const;
  // On failure the reader holds the error and the chip is unchanged.
  void load_state(sdk::StateReader& reader);

  const AyPsg& psg() const noexcept { return psg_; }
  const LevelSampler& left() const noexcept { return left_; }
  const LevelSampler* right() const noexcept { return right_ ? &*right_ : nullptr; }
  std::uint8_t stereo() const noexcept { return stereo_; }
  std::uint64_t next_step() const noexcept { return next_step_; }

 private:
  template <class Io, class Self>
  static void walk(Io& io, Self& self);

  using Amplitudes = std::array<std::int64_t, 3>;
  void catch_up(std::uint64_t t);
  Amplitudes amplitudes() const;
  std::uint64_t steps_to_tone_change() const noexcept;
  void update_output(std::uint64_t t);
  void update_output(std::uint64_t t, const Amplitudes& amplitude);

  AyPsg psg_;
  std::uint8_t stereo_;
  LevelSampler left_;
  std::optional<LevelSampler> right_;
  std::uint32_t step_cycles_;
  std::int16_t gain_;
  std::uint64_t frame_cycles_;
  std::uint8_t selected_ = 0;
  std::uint64_t next_step_ = 0;
};

}  // namespace plena
