/*
 * Runs the speech chip in step with the CPU and hands its samples to the level sampler. Register
 * writes first call `run_to`, so speech up to that moment is made with the old settings;
 * `end_frame` finishes the frame and carries the sample clock into the next.
 */
#include "cores/spectrum/uspeech.hpp"

#include "sdk/state_fields.hpp"
#include <algorithm>

namespace plena::cores::spectrum {

namespace {

constexpr std::uint16_t state_version = 1;

}  // namespace

// A clock of 0 becomes 1, as otherwise `next_sample` would never advance and `run_to` would not
// end. A short interface ROM leaves zeros behind it, a long one is cut at 2048 bytes.
Uspeech::Uspeech(std::span<const std::uint8_t> interface_rom, std::span<const std::uint8_t> speech_rom,
                 std::uint32_t clock, std::uint32_t rate, std::uint64_t frame_cycles)
    : chip(speech_rom), sampler(clock, rate, frame_cycles), cpu_clock(std::max<std::uint32_t>(clock, 1)) {
  std::copy_n(interface_rom.begin(), std::min(interface_rom.size(), rom.size()), rom.begin());
}

void Uspeech::reset() {
  chip.reset();
  sampler.reset();
  paged = false;
  chip_clock = normal_clock;
  next_sample = 0;
}

// `next_sample` counts T-states times `chip_clock`, which keeps fractions exact: at 3,500,000 Hz
// and the normal clock a sample comes about every 358.03 T-states.
void Uspeech::run_to(std::uint64_t t) {
  const std::uint64_t limit = t * chip_clock;
  while (next_sample <= limit) {
    const std::int16_t s = chip.next_sample();
    sampler.set_level(next_sample / chip_clock, static_cast<std::int16_t>(s >> 1));
    next_sample += static_cast<std::uint64_t>(cpu_clock) * sample_period;
  }
}

void Uspeech::select_clock(std::uint32_t clock, std::uint64_t t) {
  if (clock == chip_clock) {
    return;
  }
  run_to(t);
  // Converts the pending time to the new clock's units, dropping any fraction of a T-state.
  next_sample = next_sample / chip_clock * clock;
  chip_clock = clock;
}

void Uspeech::latch(std::uint8_t value, std::uint64_t t) {
  run_to(t);
  chip.latch(value);
}

void Uspeech::write(std::uint16_t port, std::uint8_t value, std::uint64_t t) {
  if (paged) {
    if (port == 0x3001) {
      select_clock(raised_clock, t);
    } else if (port == 0x3000) {
      select_clock(normal_clock, t);
    } else if (port == 0x1000) {
      latch(value, t);
    }
  }
  if (port == 0x0038) {
    paged = !paged;
  }
}

void Uspeech::write_memory(std::uint16_t address, std::uint8_t value, std::uint64_t t) {
  if (paged) {
    // Only bits 12 and 13 are decoded, so 0x3000 to 0x3FFF all set the clock, odd addresses the
    // raised one.
    if ((address & 0x3000) == 0x3000) {
      select_clock((address & 1) != 0 ? raised_clock : normal_clock, t);
    } else if ((address & 0x3000) == 0x1000) {
      latch(value, t);
    }
  }
  if (address == 0x0038) {
    paged = !paged;
  }
}

void Uspeech::end_frame(std::uint64_t frame_length) {
  run_to(frame_length);
  sampler.end_frame(frame_length);
  const std::uint64_t elapsed = chip_clock * frame_length;
  next_sample = next_sample > elapsed ? next_sample - elapsed : 0;
}

template <class Io, class Self>
void Uspeech::walk(Io& io, Self& self) {
  io.block("uspeech", state_version, self, [](auto& io, auto& u) {
    io.field("paged", u.paged);
    io.field("chip_clock", u.chip_clock);
    io.field("next_sample", u.next_sample);
  });
  io.part(self.chip);
  io.part(self.sampler);
}

void Uspeech::save_state(sdk::StateWriter& w) const {
  sdk::StateSave io(w);
  walk(io, *this);
}

void Uspeech::load_state(sdk::StateReader& in) {
  sdk::StateLoad io(in);
  walk(io, *this);
}

void Uspeech::after_load() {
  chip.after_load();
  sampler.sanitize();
  // A loaded clock of 0 would make `run_to` divide by zero.
  if (chip_clock != normal_clock && chip_clock != raised_clock) {
    chip_clock = normal_clock;
  }
  // At most one sample period ahead, so a loaded value cannot hold speech back for long.
  next_sample = std::min<std::uint64_t>(next_sample, static_cast<std::uint64_t>(cpu_clock) * sample_period);
}

}  // namespace plena::cores::spectrum
