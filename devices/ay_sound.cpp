#include "devices/ay_sound.hpp"

#include <algorithm>
#include <limits>

namespace plena {

namespace {

constexpr std::uint16_t kBlockVersion = 1;

std::int16_t mix_level(std::int64_t sum, std::int16_t gain) { return static_cast<std::int16_t>(sum * gain / 65535); }

std::int16_t saturate(int sum) {
  return static_cast<std::int16_t>(
      std::clamp(sum, int{std::numeric_limits<std::int16_t>::min()}, int{std::numeric_limits<std::int16_t>::max()}));
}

}  // namespace

AySound::AySound(const AyConfig& config)
    : stereo_(config.stereo),
      left_(config.clock, config.rate, std::max<std::uint64_t>(config.frame_cycles, 1)),
      step_cycles_(std::max<std::uint32_t>(config.step_cycles, 1)),
      gain_(std::max<std::int16_t>(config.gain, 0)),
      frame_cycles_(std::max<std::uint64_t>(config.frame_cycles, 1)) {
  psg_.type = config.type;
  if (stereo_ != 0) {
    right_.emplace(config.clock, config.rate, frame_cycles_);
  }
  psg_.reset();
  selected_ = 0;
  next_step_ = step_cycles_;
  left_.reset();
  if (right_) {
    right_->reset();
  }
}

inline AySound::Amplitudes AySound::amplitudes() const {
  Amplitudes amplitude{};
  const std::uint8_t mixer = psg_.registers[7];
  for (unsigned c = 0; c < 3; ++c) {
    const std::uint8_t volume = psg_.registers[8 + c];
    const unsigned level = (volume & 0x10) != 0 ? (psg_.envelope_step / 2) & 0x0F : volume & 0x0F;
    // A silent channel stays silent whatever its tone and noise do.
    if (level == 0) {
      continue;
    }
    const bool tone = psg_.tone_high[c] || (mixer & (1u << c)) != 0;
    const bool noise = psg_.noise_high || (mixer & (1u << (c + 3))) != 0;
    if (tone && noise) {
      amplitude[c] = volume_table[level];
    }
  }
  return amplitude;
}

void AySound::catch_up(std::uint64_t t) {
  if (next_step_ > t) {
    return;
  }
  const std::uint64_t steps = (t - next_step_) / step_cycles_ + 1;
  const std::uint8_t* volumes = psg_.registers.data() + 8;
  if (((volumes[0] | volumes[1] | volumes[2]) & 0x1F) == 0) {
    // Every channel at volume 0 without the envelope: the output stays silent whatever the
    // generators do, so they are advanced in one go and the level set once.
    update_output(next_step_, Amplitudes{});
    psg_.advance(steps);
    next_step_ += steps * step_cycles_;
    return;
  }
  // Most steps leave every channel's amplitude as it was; the mix then gives the same
  // levels again, so it is skipped until an amplitude changes.
  bool mixed = false;
  Amplitudes last{};
  while (next_step_ <= t) {
    if (mixed) {
      // While only tones decide the mix, the steps before the next toggle of one that is
      // heard cannot change it and are taken in one go.
      const std::uint64_t due = (t - next_step_) / step_cycles_ + 1;
      const std::uint64_t quiet = std::min(steps_to_tone_change(), due);
      if (quiet > 1) {
        psg_.advance(quiet - 1);
        next_step_ += (quiet - 1) * step_cycles_;
      }
    }
    psg_.step();
    const Amplitudes now = amplitudes();
    if (!mixed || now != last) {
      update_output(next_step_, now);
      last = now;
      mixed = true;
    }
    next_step_ += step_cycles_;
  }
}

// The step, counted from the next, at which the first heard tone toggles; 0 when a heard
// channel takes the noise or any channel follows the envelope, so any step may change the mix.
std::uint64_t AySound::steps_to_tone_change() const noexcept {
  const std::uint8_t mixer = psg_.registers[7];
  std::uint64_t steps = std::numeric_limits<std::uint64_t>::max();
  for (unsigned c = 0; c < 3; ++c) {
    const std::uint8_t volume = psg_.registers[8 + c];
    if ((volume & 0x10) != 0) {
      return 0;
    }
    if ((volume & 0x0F) == 0) {
      continue;
    }
    if ((mixer & (1u << (c + 3))) == 0) {
      return 0;
    }
    if ((mixer & (1u << c)) == 0) {
      steps = std::min<std::uint64_t>(steps, std::max<std::uint32_t>(psg_.tone_count[c], 1));
    }
  }
  return steps;
}

void AySound::update_output(std::uint64_t t) { update_output(t, amplitudes()); }

void AySound::update_output(std::uint64_t t, const Amplitudes& amplitude) {
  const auto [a, b, c] = amplitude;
  std::int16_t left = 0;
  std::int16_t right = 0;
  switch (stereo_) {
    case 0: left = mix_level(a + b + c, gain_); break;
    case 1:  // ABC: B in the middle, heard whole on both sides.
      left = mix_level(a + b, gain_);
      right = mix_level(b + c, gain_);
      break;
    case 2:  // ACB: C in the middle.
      left = mix_level(a + c, gain_);
      right = mix_level(b + c, gain_);
      break;
    default: break;
  }
  left_.set_level(t, left);
  if (right_) {
    right_->set_level(t, right);
  }
}

void AySound::write_register(std::uint8_t value, std::uint64_t t) {
  catch_up(t);
  psg_.store(selected_ % 16, value);
  update_output(t);
}

std::uint8_t AySound::read_register() const noexcept {
  const unsigned r = selected_ % 16;
  const std::uint8_t mixer = psg_.registers[7];
  if (r == 14) {
    return (mixer & 0x40) != 0 ? psg_.port_a_input & psg_.registers[14] : psg_.port_a_input;
  }
  if (r == 15) {
    switch (psg_.type) {
      case 0: return (mixer & 0x80) != 0 ? psg_.port_b_input & psg_.registers[15] : psg_.port_b_input;
      case 1:
        // The AY-3-8912 has no port B pins: an input reads as pulled up.
        return (mixer & 0x80) != 0 ? psg_.registers[15] : 0xFF;
      default: return psg_.registers[15];
    }
  }
  return psg_.registers[r];
}

void AySound::load_registers(std::span<const std::uint8_t, 16> values, std::uint8_t selected, std::uint64_t t) {
  catch_up(t);
  for (unsigned r = 0; r < 16; ++r) {
    psg_.registers[r] = values[r] & AyPsg::write_masks[r];
  }
  psg_.restart_envelope();
  selected_ = selected % 16;
  update_output(t);
}

void AySound::reset(std::uint64_t t) {
  catch_up(t);
  psg_.reset();
  selected_ = 0;
  update_output(t);
}

void AySound::end_frame(std::uint64_t frame_length) {
  catch_up(frame_length);
  left_.end_frame(frame_length);
  if (right_) {
    right_->end_frame(frame_length);
  }
  next_step_ -= frame_length;
}

void AySound::mix_into(std::span<const std::int16_t> base, std::vector<std::int16_t>& out) const {
  const auto left = left_.finished();
  if (!right_) {
    const std::size_t n = std::min({base.size(), left.size(), out.capacity()});
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      out[i] = saturate(base[i] + left[i]);
    }
    return;
  }
  const auto right = right_->finished();
  const std::size_t n = std::min({base.size(), left.size(), right.size(), out.capacity() / 2});
  out.resize(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    out[2 * i] = saturate(base[i] + left[i]);
    out[2 * i + 1] = saturate(base[i] + right[i]);
  }
}

void AySound::sanitize() {
  psg_.sanitize();
  left_.sanitize();
  if (right_) {
    right_->sanitize();
  }
  selected_ &= 0x0F;
  // A step scheduled far beyond the frame would keep the chip silent for hours.
  next_step_ = std::min(next_step_, frame_cycles_);
}

template <class Io, class Self>
void AySound::walk(Io& io, Self& self) {
  io.block("ay-sound", kBlockVersion, self, [](auto& io, auto& s) {
    io.field("selected", s.selected_);
    io.field("next_step", s.next_step_);
  });
  io.block("ay-psg", kBlockVersion, self.psg_, [](auto& io, auto& psg) {
    io.field("registers", psg.registers);
    for (unsigned c = 0; c < 3; ++c) {
      io.field("tone_count", psg.tone_count[c]);
      io.field("tone_high", psg.tone_high[c]);
    }
    io.field("noise_count", psg.noise_count);
    io.field("noise_shift", psg.noise_shift);
    io.field("noise_high", psg.noise_high);
    io.field("envelope_count", psg.envelope_count);
    io.field("envelope_step", psg.envelope_step);
    io.field("envelope_direction", psg.envelope_direction);
  });
  self.left_.state(io);
  if (self.right_) {
    self.right_->state(io);
  }
}

void AySound::save_state(sdk::StateWriter& writer) const {
  sdk::StateSave io(writer);
  walk(io, *this);
}

void AySound::load_state(sdk::StateReader& reader) {
  sdk::load_whole(reader, [this](sdk::StateLoad& io) { walk(io, *this); });
}

}  // namespace plena
