/*
 * Produces the summed output of five wavetable channels and serves their register window. A
 * frequency write schedules a channel's next step; the step picks a waveform sample, scales it by
 * the volume and sets the time of the step after it. Because output sums the stored samples, new
 * volumes, keys and waveforms are heard from a channel's next step on. The test register changes
 * how waveforms are written and read back.
 */
#include "cores/msx/scc.hpp"

#include <algorithm>

namespace plena::cores::msx {

void Scc::reset() noexcept {
  for (Channel& channel : channels) {
    const auto wave = channel.wave;
    channel = Channel{};
    channel.wave = wave;
  }
  test = 0;
  last_output = 0;
}

void Scc::step(Channel& channel) noexcept {
  // A frequency write clears advance, so the first step after it plays the current position again
  // and later ones move on, 31 wrapping to 0.
  const std::uint8_t position =
      channel.advance ? static_cast<std::uint8_t>((channel.counter + 1) & 31) : channel.counter;
  channel.counter = position;
  channel.advance = true;
  channel.sample = channel.key ? static_cast<std::int16_t>(channel.wave[position] * channel.volume) : std::int16_t{0};
  channel.next_event += std::uint64_t{channel.frequency} + 1;
}

std::int32_t Scc::output() const noexcept {
  std::int32_t sum = 0;
  for (const Channel& channel : channels) {
    // The lowest sample is -128 * 15 = -1920, which shifts to -120; five of them give -600, which
    // is level_min.
    sum += channel.sample >> 4;
  }
  return sum;
}

void Scc::write(std::uint8_t offset, std::uint8_t value, std::uint64_t t) noexcept {
  const auto wave_value = static_cast<std::int8_t>(value);
  if (offset < 0x60) {
    if ((test & 0x40) == 0) {
      channels[offset >> 5].wave[offset & 31] = wave_value;
    }
    return;
  }
  if (offset < 0x80) {
    // Channels 3 and 4 share one waveform area.
    if ((test & 0xC0) == 0) {
      channels[3].wave[offset & 31] = wave_value;
      channels[4].wave[offset & 31] = wave_value;
    }
    return;
  }
  if (offset >= 0xE0) {
    test = value;
    return;
  }
  if (offset >= 0xA0) {
    return;
  }
  const std::uint8_t o = offset & 0x0F;
  if (o <= 0x09) {
    Channel& channel = channels[o >> 1];
    if ((o & 1) == 0) {
      channel.frequency = static_cast<std::uint16_t>((channel.frequency & 0xF00) | value);
    } else {
      channel.frequency = static_cast<std::uint16_t>((channel.frequency & 0x0FF) | ((value & 0x0F) << 8));
    }
    if ((test & 0x20) != 0) {
      channel.counter = 0;
    }
    // Below 9 the channel stops stepping, and its last sample stays in the sum.
    channel.running = channel.frequency >= 9;
    channel.advance = false;
    channel.next_event = t + 1;
  } else if (o <= 0x0E) {
    channels[o - 0x0A].volume = value & 15;
  } else {
    for (std::size_t c = 0; c < channels.size(); ++c) {
      channels[c].key = ((value >> c) & 1) != 0;
    }
  }
}

std::uint8_t Scc::peek(std::uint8_t offset) const noexcept {
  if (offset >= 0x80) {
    return 0xFF;
  }
  const std::size_t channel = offset < 0x60 ? offset >> 5 : 3;
  std::uint8_t rotation = 0;
  if (test >= 0x40) {
    // In the shared area test values 0x40-0x7F rotate by channel 4's counter and higher ones by
    // channel 3's. The other areas rotate by their own counter when bit 6 is set.
    if (offset >= 0x60 && test < 0xC0) {
      rotation = channels[(test & 0x40) != 0 ? 4 : 3].counter;
    } else if ((test & 0x40) != 0) {
      rotation = channels[channel].counter;
    }
  }
  return static_cast<std::uint8_t>(channels[channel].wave[(offset + rotation) & 31]);
}

std::uint8_t Scc::read(std::uint8_t offset) noexcept {
  const std::uint8_t value = peek(offset);
  // Even a read here sets the test bits, which locks the waveforms against writes; peek avoids
  // that.
  if (offset >= 0xE0) {
    test = 0xFF;
  }
  return value;
}

void Scc::sanitize() noexcept {
  for (Channel& channel : channels) {
    channel.frequency &= 0xFFF;
    channel.volume &= 15;
    channel.counter &= 31;
    channel.running = channel.running && channel.frequency > 8;
  }
  last_output = std::clamp(last_output, level_min, level_max);
}

}  // namespace plena::cores::msx
