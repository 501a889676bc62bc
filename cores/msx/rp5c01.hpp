#pragma once
#include <array>
#include <cstdint>

namespace plena::cores::msx {

// The RP5C01 clock: date and time as BCD nibbles in block 0, alarm and settings in block 1,
// RAM in blocks 2 and 3. It counts on the emulated time, 16384 ticks per second, and is
// brought up to a CPU cycle count only when it is touched.
class Rp5c01 {
 public:
  static constexpr std::uint64_t cpu_clock = 3579545;
  static constexpr std::uint64_t ticks_per_second = 16384;

  // 00-01-01 00:00:00, day of week 2, 24-hour mode, leap-year counter 0, timer running.
  Rp5c01();

  void sync(std::uint64_t t);
  std::uint8_t read(std::uint8_t reg, std::uint64_t t);
  void write(std::uint8_t reg, std::uint8_t value, std::uint64_t t);

  // The CPU count starts again from 0 at power-on; the date and the RAM stay.
  void power_on();
  void reset_at(std::uint64_t t);
  void sanitize();

  // The width of register r (0-12) in a block.
  static std::uint8_t mask(std::uint8_t block, std::uint8_t reg) noexcept;

  std::array<std::uint8_t, 52> memory{};
  std::uint8_t mode = 8;
  std::uint8_t test = 0;
  std::uint16_t fraction = 0;
  std::uint64_t reference = 0;
  std::uint64_t remainder = 0;

 private:
  void advance_date(std::uint64_t days, std::uint64_t test_years, bool count_years_by_ticks);
};

}  // namespace plena::cores::msx
