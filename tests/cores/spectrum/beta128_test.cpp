/*
 * The Beta 128 disk interface is driven through its ports, with the controller and drives
 * inspected directly after each access. Every port call takes a time in clock ticks, and times
 * only grow within a test. The registers answer only while the interface is paged in, so the port
 * tests set paged first. The later tests cover what the two resets and a snapshot restore leave
 * behind.
 */
#include "cores/spectrum/beta128.hpp"

#include <gtest/gtest.h>

namespace plena::cores::spectrum {
namespace {

// Ticks per second, so clock used as a time means one second after the start.
constexpr std::uint64_t clock = 3'500'000;

TEST(Beta128, TheRegistersAnswerOnlyWhilePaged) {
  Beta128 beta(clock);
  EXPECT_FALSE(beta.read_port(0x1F, 10).has_value());
  EXPECT_FALSE(beta.write_port(0x3F, 5, 10));
  EXPECT_EQ(beta.controller.track(), 0);
  beta.paged = true;
  EXPECT_TRUE(beta.write_port(0x013F, 5, 10));  // only the low byte decodes
  EXPECT_EQ(beta.read_port(0xFF3F, 20), 5);
  EXPECT_FALSE(beta.read_port(0x00FE, 20).has_value());
  EXPECT_FALSE(beta.write_port(0x00FD, 1, 20));
}

TEST(Beta128, TheSystemRegisterSelectsDriveSideAndDensity) {
  Beta128 beta(clock);
  beta.paged = true;
  // Both start opposite to what the write must produce, so the checks below cannot pass on the
  // initial state.
  beta.controller.set_hlt(false);
  beta.controller.set_double_density(false);
  // 0x3C has its low two bits clear for unit 0, bit 4 set for side 0 and bit 5 set for double
  // density.
  ASSERT_TRUE(beta.write_port(0xFF, 0x3C, 100));
  EXPECT_EQ(beta.controller.current_unit(), 0u);
  EXPECT_TRUE(beta.controller.hlt());
  EXPECT_EQ(beta.drive_a.head, 0u);
  EXPECT_TRUE(beta.controller.double_density());
  EXPECT_EQ(beta.system, 0x3C);
  EXPECT_TRUE(beta.write_port(0xFF, 0x2C, 200));
  EXPECT_EQ(beta.drive_a.head, 1u);               // bit 4 clear selects side 1
  EXPECT_TRUE(beta.write_port(0xFF, 0x0E, 300));  // unit 2: no drive, heads stay
  EXPECT_EQ(beta.controller.current_unit(), 2u);
  EXPECT_EQ(beta.drive_a.head, 1u);
  EXPECT_EQ(beta.drive_b.head, 0u);
  EXPECT_FALSE(beta.controller.double_density());
  EXPECT_EQ(beta.last_access, 300u);
}

TEST(Beta128, StatusOfTheSystemPortFollowsTheInterruptRequest) {
  Beta128 beta(clock);
  beta.paged = true;
  ASSERT_TRUE(beta.write_port(0xFF, 0x3C, 0));
  ASSERT_TRUE(beta.write_port(0x1F, 0x00, 10));  // RESTORE: the head is on track 0 already
  // Bit 7 carries the interrupt request. One second is ample for RESTORE to finish and raise it,
  // and reading the status at 0x1F then takes it down.
  EXPECT_EQ(beta.read_port(0xFF, clock), 0x80);
  (void)beta.read_port(0x1F, clock + 10);
  EXPECT_EQ(beta.read_port(0xFF, clock + 20), 0x00);
}

TEST(Beta128, TrackAndSectorReadsLeaveTheControllerWhereItWas) {
  Beta128 beta(clock);
  beta.paged = true;
  const std::uint64_t before = beta.controller.now();
  // Cleared first, so that a read which recorded its time would show up.
  beta.last_access.reset();
  EXPECT_EQ(beta.read_port(0x3F, 5000), 0);
  EXPECT_EQ(beta.read_port(0x5F, 6000), 0);
  EXPECT_EQ(beta.controller.now(), before);
  EXPECT_FALSE(beta.last_access.has_value());
}

TEST(Beta128, ResetsKeepOrSetTheDensity) {
  Beta128 beta(clock);
  beta.paged = true;
  ASSERT_TRUE(beta.write_port(0xFF, 0x1C, 50));  // single density
  // This reset pages the interface out but keeps the density and the last access, whereas reset()
  // returns to double density and forgets the access.
  beta.reset_at(100);
  EXPECT_FALSE(beta.controller.double_density());
  EXPECT_FALSE(beta.paged);
  EXPECT_EQ(beta.last_access, 50u);
  beta.reset();
  EXPECT_TRUE(beta.controller.double_density());
  EXPECT_FALSE(beta.last_access.has_value());
}

TEST(Beta128, RestoreSetsTheRegistersFromASnapshot) {
  Beta128 beta(clock);
  // The system byte is second, followed by track, sector and data. 0x2C has bit 4 clear, so
  // restoring it must also move drive A to side 1, as a port write would.
  const std::array<std::uint8_t, 5> registers{1, 0x2C, 7, 9, 0x55};
  beta.restore(registers, 1000);
  EXPECT_FALSE(beta.controller.direction_in());
  EXPECT_EQ(beta.controller.track(), 7);
  EXPECT_EQ(beta.controller.sector(), 9);
  EXPECT_EQ(beta.controller.data(), 0x55);
  EXPECT_EQ(beta.system, 0x2C);
  EXPECT_EQ(beta.drive_a.head, 1u);
  EXPECT_FALSE(beta.last_access.has_value());
}

}  // namespace
}  // namespace plena::cores::spectrum
