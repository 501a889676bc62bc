#pragma once
#include <array>
#include <cstdint>
#include <limits>

namespace plena::cores::msx {

// The five-channel wavetable chip of Konami's sound cartridges. It is timed by the CPU's
// T-state count and stepped lazily: up to the time of each access and at the frame end.
class Scc {
 public:
  struct Channel {
    std::array<std::int8_t, 32> wave{};
    std::uint16_t frequency = 0;
    std::uint8_t volume = 15;
    bool key = false;
    std::uint8_t counter = 0;
    bool running = false;
    bool advance = false;
    std::int16_t sample = 0;
    std::uint64_t next_event = 0;
  };

  static constexpr std::int32_t level_min = -600;
  static constexpr std::int32_t level_max = 600;

  // Every channel silent at position 0; the waveforms stay.
  void reset() noexcept;

  // Performs every step due at or before t, earliest first and channels due together in
  // channel order. `on_level(time, D)` hears each change of the summed channel output.
  template <class OnLevel>
  void catch_up(std::uint64_t t, OnLevel&& on_level) {
    for (;;) {
      std::size_t due = channels.size();
      std::uint64_t when = std::numeric_limits<std::uint64_t>::max();
      for (std::size_t c = 0; c < channels.size(); ++c) {
        const Channel& channel = channels[c];
        if (channel.running && channel.next_event <= t && channel.next_event < when) {
          due = c;
          when = channel.next_event;
        }
      }
      if (due == channels.size()) {
        return;
      }
      step(channels[due]);
      const std::int32_t level = output();
      if (level != last_output) {
        last_output = level;
        on_level(when, level);
      }
    }
  }

  // Register window offsets 0x00-0xFF; the caller has caught the chip up to the access.
  void write(std::uint8_t offset, std::uint8_t value, std::uint64_t t) noexcept;
  std::uint8_t read(std::uint8_t offset) noexcept;
  // A read without its side effect on the test register.
  std::uint8_t peek(std::uint8_t offset) const noexcept;

  // Masks loaded fields to their widths.
  void sanitize() noexcept;

  // The level the channels give now: the sum of each output shifted right by 4.
  std::int32_t output() const noexcept;

  std::array<Channel, 5> channels{};
  std::uint8_t test = 0;
  std::int32_t last_output = 0;

 private:
  static void step(Channel& channel) noexcept;
};

}  // namespace plena::cores::msx
