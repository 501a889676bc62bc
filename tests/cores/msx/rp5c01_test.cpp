#include "cores/msx/rp5c01.hpp"

#include <gtest/gtest.h>

#include "cores/msx/machine_fixture.hpp"

namespace plena::cores::msx {
namespace {

constexpr std::uint64_t second = Rp5c01::cpu_clock;

// Block 0 as a number per field; what a guest sees after selecting block 0.
struct Clock {
  Rp5c01 rtc;
  std::uint64_t t = 0;

  std::uint32_t field(std::uint8_t units) { return (rtc.read(units, t) & 15) + 10u * (rtc.read(units + 1, t) & 15); }
  void set(std::uint8_t units, std::uint32_t value) {
    rtc.write(units, static_cast<std::uint8_t>(value % 10), t);
    rtc.write(units + 1, static_cast<std::uint8_t>(value / 10), t);
  }
  // Nibbles as a guest may write them, beyond what BCD allows.
  void raw(std::uint8_t units, std::uint8_t low, std::uint8_t high) {
    rtc.write(units, low, t);
    rtc.write(units + 1, high, t);
  }
  void set_settings(bool h24, std::uint8_t leap) {
    rtc.write(13, 9, t);
    rtc.write(10, h24 ? 1 : 0, t);
    rtc.write(11, leap, t);
    rtc.write(13, 8, t);
  }
  // Enough cycles from now for exactly `ticks` more ticks.
  void ticks(std::uint64_t n) {
    const std::uint64_t start = rtc.reference;
    t = start + (n * Rp5c01::cpu_clock + Rp5c01::ticks_per_second - 1 - rtc.remainder) / Rp5c01::ticks_per_second;
    rtc.sync(t);
  }
};

TEST(Rp5c01, StartsAtTheFixedDateAndCountsSeconds) {
  Clock c;
  EXPECT_EQ(c.rtc.read(13, 0), 0xF8);
  EXPECT_EQ(c.rtc.read(14, 0), 0xFF);
  EXPECT_EQ(c.rtc.read(15, 0), 0xFF);
  EXPECT_EQ(c.field(9), 1u);
  EXPECT_EQ(c.field(7), 1u);
  EXPECT_EQ(c.rtc.read(6, 0), 0xF2);
  c.rtc.sync((second + 1) / 2);
  EXPECT_EQ(c.rtc.fraction, 8192);
  c.t = second;
  c.rtc.sync(c.t);
  EXPECT_EQ(c.rtc.fraction, 0);
  EXPECT_EQ(c.rtc.remainder, 0u);
  EXPECT_EQ(c.field(0), 1u);
  // 23:59:59 on 00-12-31 rolls over into the next year and its leap-year counter.
  c.set(4, 23);
  c.set(2, 59);
  c.set(0, 59);
  c.set(9, 12);
  c.set(7, 31);
  c.t += second;
  EXPECT_EQ(c.field(0), 0u);
  EXPECT_EQ(c.field(4), 0u);
  EXPECT_EQ(c.field(7), 1u);
  EXPECT_EQ(c.field(9), 1u);
  EXPECT_EQ(c.field(11), 1u);
  c.rtc.write(13, 9, c.t);
  EXPECT_EQ(c.rtc.read(11, c.t), 0xF1);
}

TEST(Rp5c01, TwelveHourModeAndLeapFebruary) {
  Clock c;
  c.set_settings(false, 0);
  c.set(4, 11);
  c.set(2, 59);
  c.set(0, 59);
  c.t += second;
  EXPECT_EQ(c.field(4), 20u);  // 12 PM
  EXPECT_EQ(c.field(2), 0u);

  struct Case {
    std::uint8_t leap;
    std::uint32_t month, day;
  };
  for (const Case& k : {Case{0, 2, 29}, Case{1, 3, 1}}) {
    Clock d;
    d.set_settings(true, k.leap);
    d.set(9, 2);
    d.set(7, 28);
    d.set(4, 23);
    d.set(2, 59);
    d.set(0, 59);
    d.t += second;
    EXPECT_EQ(d.field(9), k.month) << int{k.leap};
    EXPECT_EQ(d.field(7), k.day) << int{k.leap};
  }
}

TEST(Rp5c01, ResetRegisterAndStoppedTimer) {
  Clock c;
  c.t = second * 3 / 4;
  c.rtc.write(15, 2, c.t);  // the current second starts again
  EXPECT_EQ(c.rtc.fraction, 0);
  c.t += second / 2;
  EXPECT_EQ(c.field(0), 0u);
  c.t += second / 2;
  EXPECT_EQ(c.field(0), 1u);
  // Bit 0 clears the alarm; the RAM blocks keep every bit.
  c.rtc.write(13, 9, c.t);
  c.rtc.write(2, 0xFF, c.t);
  EXPECT_EQ(c.rtc.read(2, c.t), 0xFF);
  c.rtc.write(15, 1, c.t);
  EXPECT_EQ(c.rtc.read(2, c.t), 0xF0);
  c.rtc.write(13, 10, c.t);
  c.rtc.write(12, 0x3C, c.t);
  EXPECT_EQ(c.rtc.read(12, c.t), 0xFC);
  // With the timer off the time that passes is lost.
  c.rtc.write(13, 0, c.t);
  c.t += second * 5;
  c.rtc.sync(c.t);
  c.rtc.write(13, 8, c.t);
  EXPECT_EQ(c.field(0), 1u);
}

// Out-of-range months and days come from guest writes and loaded nibbles: an invalid month
// counts 31 days and goes on at month 1, a day past its month ends it at once.
TEST(Rp5c01, InvalidMonthsAndDaysWalkIntoValidDates) {
  struct Case {
    std::uint32_t month, day;  // as BCD digits; 45 is tens 3 with units 15, 25 tens 1 with units 15
    std::uint64_t days;
    std::uint32_t want_year, want_month, want_day, want_weekday;
  };
  const Case cases[] = {
      {0, 31, 1, 0, 1, 1, 3},   {0, 45, 1, 0, 1, 1, 3},    {13, 31, 1, 1, 1, 1, 3},   {25, 45, 1, 1, 1, 1, 3},
      {0, 31, 400, 1, 2, 3, 3}, {13, 45, 400, 2, 2, 3, 3}, {25, 31, 400, 2, 2, 3, 3}, {12, 31, 1, 1, 1, 1, 3},
  };
  auto digits = [](std::uint32_t value) {
    return value % 10 == 5 && value > 20 ? std::pair<std::uint8_t, std::uint8_t>{15, value == 45 ? 3 : 1}
                                         : std::pair<std::uint8_t, std::uint8_t>{value % 10, value / 10};
  };
  for (const Case& k : cases) {
    Clock c;
    c.raw(9, digits(k.month).first, digits(k.month).second);
    c.raw(7, digits(k.day).first, digits(k.day).second);
    c.rtc.write(14, 4, c.t);  // one day per tick
    c.ticks(k.days);
    c.rtc.write(14, 0, c.t);
    const std::string label = std::to_string(k.month) + "-" + std::to_string(k.day) + "+" + std::to_string(k.days);
    EXPECT_EQ(c.field(11), k.want_year) << label;
    EXPECT_EQ(c.field(9), k.want_month) << label;
    EXPECT_EQ(c.field(7), k.want_day) << label;
    EXPECT_EQ(c.rtc.read(6, c.t) & 15, k.want_weekday) << label;
  }
}

TEST(Rp5c01, SanitizeAndTheMachinesPorts) {
  Rp5c01 rtc;
  rtc.memory.fill(0xFF);
  rtc.mode = 0xFB;
  rtc.fraction = 0xFFFF;
  rtc.remainder = Rp5c01::cpu_clock + 5;
  rtc.sanitize();
  EXPECT_EQ(rtc.memory[40], 15);
  EXPECT_EQ(rtc.mode, 11);
  EXPECT_EQ(rtc.fraction, 0x3FFF);
  EXPECT_EQ(rtc.remainder, 5u);

  auto machine = test::make_machine("msx-nms8250");
  machine->write_port(0xB4, 0x1D, 0);
  EXPECT_EQ(machine->rtc_latch, 13);
  EXPECT_EQ(machine->read_port(0xB5, 0), 0xF8);
  EXPECT_EQ(machine->read_port(0xB4, 0), 0xFF);
  machine->write_port(0xB4, 7, 0);
  machine->write_port(0xB5, 9, 0);  // day 9
  machine->cpu.tstates = 2 * second;
  machine->write_port(0xB4, 0, 0);
  EXPECT_EQ(machine->read_port(0xB5, machine->cpu.tstates), 0xF2);
  // Power-on and reset keep the date; the count starts again with the CPU's.
  machine->power_on();
  machine->write_port(0xB4, 7, 0);
  EXPECT_EQ(machine->read_port(0xB5, second), 0xF9);
  machine->write_port(0xB4, 0, 0);
  EXPECT_EQ(machine->read_port(0xB5, second), 0xF3);
  machine->cpu.tstates = second;
  machine->reset();
  EXPECT_EQ(machine->rtc.mode, 8);
  EXPECT_EQ(machine->rtc_latch, 0);

  auto no_clock = test::make_machine("msx-cf3000");
  no_clock->write_port(0xB4, 13, 0);
  EXPECT_EQ(no_clock->read_port(0xB5, 0), 0xFF);
}

}  // namespace
}  // namespace plena::cores::msx
