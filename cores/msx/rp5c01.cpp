#include "cores/msx/rp5c01.hpp"

namespace plena::cores::msx {

namespace {

constexpr std::array<std::uint8_t, 13> time_masks{15, 7, 15, 7, 15, 3, 7, 15, 3, 15, 1, 15, 15};
constexpr std::array<std::uint8_t, 13> alarm_masks{0, 0, 15, 7, 15, 3, 7, 15, 3, 0, 1, 3, 0};
constexpr std::array<std::uint8_t, 12> month_days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Block 0 registers (units digit; the tens digit follows it) and block 1's settings.
constexpr std::size_t seconds = 0;
constexpr std::size_t minutes = 2;
constexpr std::size_t hours = 4;
constexpr std::size_t weekday = 6;
constexpr std::size_t day = 7;
constexpr std::size_t month = 9;
constexpr std::size_t year = 11;
constexpr std::size_t hour_mode = 13 + 10;
constexpr std::size_t leap_counter = 13 + 11;

// Guest writes and loaded nibbles can hold any month: one outside 1-12 counts 31 days.
std::uint64_t month_length(std::uint64_t m, bool leap) {
  if (m < 1 || m > 12) {
    return 31;
  }
  return month_days[m - 1] + (m == 2 && leap ? 1u : 0u);
}

}  // namespace

std::uint8_t Rp5c01::mask(std::uint8_t block, std::uint8_t reg) noexcept {
  if (reg > 12) {
    return 0;
  }
  switch (block & 3) {
    case 0: return time_masks[reg];
    case 1: return alarm_masks[reg];
    default: return 15;
  }
}

Rp5c01::Rp5c01() {
  memory[weekday] = 2;
  memory[day] = 1;
  memory[month] = 1;
  memory[hour_mode] = 1;
  sync(0);
  mode = 8;
}

void Rp5c01::power_on() {
  // The CPU count restarts at 0: left at its old value the reference would hold the
  // clock still for as long as the machine had run before.
  reference = 0;
  sync(0);
  mode = 8;
}

void Rp5c01::reset_at(std::uint64_t t) {
  sync(t);
  mode = 8;
}

void Rp5c01::sync(std::uint64_t t) {
  std::uint64_t n = 0;
  if (t > reference) {
    // Whole seconds apart, so that no gap a loaded state can make overflows.
    const std::uint64_t gap = t - reference;
    const std::uint64_t x = (gap % cpu_clock) * ticks_per_second + remainder % cpu_clock;
    n = gap / cpu_clock * ticks_per_second + x / cpu_clock;
    remainder = x % cpu_clock;
    reference = t;
  }
  // A stopped timer drops the time that passes: it is not made up when it starts again.
  if ((mode & 8) == 0) {
    n = 0;
  }
  const std::uint64_t m = fraction + n;
  fraction = static_cast<std::uint16_t>(m & 0x3FFF);
  auto number = [this](std::size_t r) -> std::uint64_t { return memory[r] + 10u * memory[r + 1]; };
  auto store = [this](std::size_t r, std::uint64_t value) {
    memory[r] = static_cast<std::uint8_t>(value % 10);
    memory[r + 1] = static_cast<std::uint8_t>(value / 10);
  };

  const std::uint64_t s = number(seconds) + ((test & 1) != 0 ? n : m >> 14);
  store(seconds, s % 60);
  const std::uint64_t min = number(minutes) + ((test & 2) != 0 ? n : s / 60);
  store(minutes, min % 60);
  const bool h24 = (memory[hour_mode] & 1) != 0;
  const std::uint64_t stored_hour = number(hours);
  const std::uint64_t h = (h24 || stored_hour < 20 ? stored_hour : stored_hour - 8) + min / 60;
  const std::uint64_t d = (test & 4) != 0 ? n : h / 24;
  const std::uint64_t hour = h % 24;
  store(hours, h24 || hour < 12 ? hour : hour + 8);
  advance_date(d, n, (test & 8) != 0);
}

void Rp5c01::advance_date(std::uint64_t days, std::uint64_t ticks, bool count_years_by_ticks) {
  std::uint64_t walk_years = 0;
  if (days > 0) {
    const bool leap = memory[leap_counter] == 0;
    const std::uint64_t year_length = leap ? 366 : 365;
    std::uint64_t d = memory[day] + 10u * memory[day + 1];
    d = d == 0 ? 0 : d - 1;
    std::uint64_t mo = memory[month] + 10u * memory[month + 1];
    std::uint64_t left = days;
    while (left > 0) {
      const std::uint64_t length = month_length(mo, leap);
      if (d < length && left < length - d) {
        d += left;
        break;
      }
      // A day past its month's length ends that month at once.
      left -= d < length ? length - d : 1;
      d = 0;
      if (mo >= 12) {
        ++walk_years;
        mo = 1;
      } else {
        ++mo;
      }
      // From a valid date on the first of a month, twelve months are one year of the
      // same length: whole years are counted, not walked.
      walk_years += left / year_length;
      left %= year_length;
    }
    memory[day] = static_cast<std::uint8_t>((d + 1) % 10);
    memory[day + 1] = static_cast<std::uint8_t>((d + 1) / 10);
    memory[month] = static_cast<std::uint8_t>(mo % 10);
    memory[month + 1] = static_cast<std::uint8_t>(mo / 10);
    memory[weekday] = static_cast<std::uint8_t>((memory[weekday] + days % 7) % 7);
  }
  const std::uint64_t y = count_years_by_ticks ? ticks : walk_years;
  const std::uint64_t new_year = (memory[year] + 10u * memory[year + 1] + y % 100) % 100;
  memory[year] = static_cast<std::uint8_t>(new_year % 10);
  memory[year + 1] = static_cast<std::uint8_t>(new_year / 10);
  memory[leap_counter] = static_cast<std::uint8_t>((memory[leap_counter] + y % 4) % 4);
}

std::uint8_t Rp5c01::read(std::uint8_t reg, std::uint64_t t) {
  reg &= 15;
  if (reg == 13) {
    return mode | 0xF0;
  }
  if (reg > 13) {
    return 0xFF;
  }
  sync(t);
  const std::uint8_t block = mode & 3;
  return (memory[block * 13u + reg] & mask(block, reg)) | 0xF0;
}

void Rp5c01::write(std::uint8_t reg, std::uint8_t value, std::uint64_t t) {
  reg &= 15;
  switch (reg) {
    case 13:
      sync(t);
      mode = value & 15;
      return;
    case 14:
      sync(t);
      test = value & 15;
      return;
    case 15:
      // Brought up to time first, so that the restarted second starts at the write.
      sync(t);
      if ((value & 1) != 0) {
        for (std::size_t r = 2; r <= 8; ++r) {
          memory[13 + r] = 0;
        }
      }
      if ((value & 2) != 0) {
        fraction = 0;
      }
      return;
    default: {
      const std::uint8_t block = mode & 3;
      if (block <= 1) {
        sync(t);
      }
      memory[block * 13u + reg] = value & mask(block, reg);
    }
  }
}

void Rp5c01::sanitize() {
  for (std::uint8_t& nibble : memory) {
    nibble &= 15;
  }
  mode &= 15;
  test &= 15;
  fraction &= 0x3FFF;
  remainder %= cpu_clock;
}

}  // namespace plena::cores::msx
