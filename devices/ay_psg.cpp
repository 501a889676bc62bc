/*
 * Runs the tone, noise and envelope counters of the sound chip, either one step at a time or many
 * at once. Writes go through store, and a new period is picked up when its counter next reloads,
 * except that R13 restarts the envelope immediately. The advance functions must leave exactly the
 * state that the same number of step calls would, so a change to the inline step code in the
 * header has to be matched here.
 */
#include "devices/ay_psg.hpp"

#include <algorithm>

namespace plena {

// The chip type and the port inputs are left as they are.
void AyPsg::reset() {
  registers.fill(0);
  tone_count.fill(0);
  tone_high.fill(false);
  noise_count = 0;
  // Bit 16 is clear on purpose: with all 17 bits set the feedback would shift in ones for good.
  noise_shift = 0xFFFF;
  noise_high = false;
  envelope_count = 0;
  envelope_step = 31;
  envelope_direction = -1;
}

void AyPsg::store(unsigned r, std::uint8_t value) {
  r &= 0x0F;
  registers[r] = value & write_masks[r];
  if (r == 13) {
    restart_envelope();
  }
}

void AyPsg::restart_envelope() {
  // A period of 0 acts as 1, since a count of 0 or 1 ends at the next step.
  envelope_count = envelope_period();
  const bool attack = (registers[13] & 0x04) != 0;
  envelope_step = attack ? 0 : 31;
  envelope_direction = attack ? 1 : -1;
}

void AyPsg::advance(std::uint64_t steps) {
  if (steps == 0) {
    return;
  }
  for (unsigned c = 0; c < 3; ++c) {
    // The first toggle comes at step max(count, 1), then one every max(period, 1) steps.
    const std::uint64_t count = tone_count[c];
    const std::uint64_t period = tone_period(c);
    const std::uint64_t first = std::max<std::uint64_t>(count, 1);
    if (steps < first) {
      tone_count[c] = static_cast<std::uint32_t>(count - steps);
      continue;
    }
    const std::uint64_t every = std::max<std::uint64_t>(period, 1);
    const std::uint64_t after = steps - first;
    const std::uint64_t toggles = 1 + after / every;
    // With count 3, period 5 and 14 steps, toggles fall at steps 3, 8 and 13: after is 11, toggles
    // is 3, and the count left is 5 - 1 = 4.
    tone_count[c] = static_cast<std::uint32_t>(period - after % every);
    if ((toggles & 1) != 0) {
      tone_high[c] = !tone_high[c];
    }
  }
  advance_noise(steps);
  advance_envelope(steps);
}

void AyPsg::advance_noise(std::uint64_t steps) {
  while (steps != 0) {
    const unsigned low = noise_count & 0x7F;
    if ((low & 0x7E) != 0) {
      // Counting down to 1, where the next step reloads.
      const std::uint64_t down = std::min<std::uint64_t>(steps, low - 1);
      // At most low - 1 is taken off, so the subtraction never borrows from bit 7.
      noise_count = static_cast<std::uint8_t>(noise_count - down);
      steps -= down;
      continue;
    }
    if (((low | registers[6]) & 0x7E) != 0) {
      reload_noise();
      --steps;
      continue;
    }
    // Periods 0 and 1: every step reloads the count as it was, flipping bit 7, and the
    // register moves on each reload that clears it.
    const bool high = (noise_count & 0x80) != 0;
    // If bit 7 is set the first reload clears it, so 5 steps give 3 shifts (steps 1, 3 and 5); if
    // it is clear they give 2.
    const std::uint64_t shifts = high ? (steps + 1) / 2 : steps / 2;
    noise_count = static_cast<std::uint8_t>(((noise_count ^ ((steps & 1) << 7)) & 0x80) | low | registers[6]);
    shift_noise(shifts);
    return;
  }
}

void AyPsg::advance_envelope(std::uint64_t steps) {
  while (steps != 0) {
    if (envelope_count > 1) {
      const std::uint64_t down = std::min<std::uint64_t>(steps, envelope_count - 1);
      envelope_count -= static_cast<std::uint32_t>(down);
      steps -= down;
      continue;
    }
    if (envelope_direction == 0 && envelope_period() <= 1) {
      // Held with a period of 0 or 1: every step ends a period that only reloads the count.
      envelope_count = envelope_period();
      return;
    }
    envelope_period_end();
    --steps;
  }
}

void AyPsg::envelope_period_end() {
  // The count reloads even while the envelope is held, so its timing keeps running.
  envelope_count = envelope_period();
  if (envelope_direction == 0) {
    return;
  }
  const int next = envelope_step + envelope_direction;
  if (next >= 0 && next <= 31) {
    envelope_step = static_cast<std::uint8_t>(next);
    return;
  }
  const std::uint8_t shape = registers[13];
  const bool cont = (shape & 0x08) != 0;
  const bool attack = (shape & 0x04) != 0;
  const bool alternate = (shape & 0x02) != 0;
  const bool hold = (shape & 0x01) != 0;
  if (!cont || hold) {
    envelope_direction = 0;
    // Shapes 11 and 13 hold at 31; 9, 15 and those below 8 hold at 0.
    envelope_step = cont && alternate != attack ? 31 : 0;
  } else if (alternate) {
    // Triangles dwell one period at each end before turning.
    envelope_direction = static_cast<std::int8_t>(-envelope_direction);
  } else {
    // Sawtooth: the ramp starts over from its first level in the same direction.
    envelope_step = envelope_direction < 0 ? 31 : 0;
  }
}

void AyPsg::sanitize() {
  for (unsigned r : {1u, 3u, 5u, 13u}) {
    registers[r] &= 0x0F;
  }
  for (unsigned r : {6u, 8u, 9u, 10u}) {
    registers[r] &= 0x1F;
  }
  for (auto& count : tone_count) {
    count = std::min<std::uint32_t>(count, 4096);
  }
  noise_shift &= 0x1FFFF;
  envelope_count = std::min<std::uint32_t>(envelope_count, 0x10000);
  envelope_step = std::min<std::uint8_t>(envelope_step, 31);
  // Reduced to its sign, so that the level moves by at most one per period.
  envelope_direction = static_cast<std::int8_t>((envelope_direction > 0) - (envelope_direction < 0));
}

}  // namespace plena
