#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "cores/spectrum/sp0256.hpp"
#include "devices/level_sampler.hpp"
#include "sdk/state_reader.hpp"
#include "sdk/state_writer.hpp"

namespace plena::cores::spectrum {

// The Currah uSpeech: a 2 KB ROM that pages over the bottom of the Spectrum's ROM, an
// allophone register, an intonation switch and the SP0256 behind them. Speech is made
// lazily, only up to the time the program touches the interface and at the frame's end.
// Times are T-states within the current frame.
class Uspeech {
 public:
  static constexpr std::uint32_t normal_clock = 3'050'000;
  static constexpr std::uint32_t raised_clock = 3'260'000;
  // Chip clocks between two speech samples.
  static constexpr std::uint64_t sample_period = 312;

  Uspeech(std::span<const std::uint8_t> interface_rom, std::span<const std::uint8_t> speech_rom,
          std::uint32_t cpu_clock, std::uint32_t rate, std::uint64_t frame_cycles);

  // Power on: the chip, the sampler and the paging back to their first state.
  void reset();
  void run_to(std::uint64_t t);
  // A port write: the registers while paged, then the paging toggle on 0x0038.
  void write(std::uint16_t port, std::uint8_t value, std::uint64_t t);
  // A memory write below 0x4000 while the bottom 16 KB is ROM.
  void write_memory(std::uint16_t address, std::uint8_t value, std::uint64_t t);
  // The busy bit as a read of 0x1000 sees it, with the speech run up to the read.
  std::uint8_t read_busy(std::uint64_t t) {
    run_to(t);
    return chip.busy() ? 1 : 0;
  }
  void select_clock(std::uint32_t clock, std::uint64_t t);
  void latch(std::uint8_t value, std::uint64_t t);
  void end_frame(std::uint64_t frame_length);

  // Blocks "uspeech", "sp0256" and the sampler's "beeper".
  void save_state(sdk::StateWriter& writer) const;
  void load_state(sdk::StateReader& reader);
  void after_load();

  std::array<std::uint8_t, 2048> rom{};
  Sp0256 chip;
  LevelSampler sampler;
  std::uint32_t cpu_clock;
  bool paged = false;
  std::uint32_t chip_clock = normal_clock;
  std::uint64_t next_sample = 0;

 private:
  template <class Io, class Self>
  static void walk(Io& io, Self& self);
};

}  // namespace plena::cores::spectrum
