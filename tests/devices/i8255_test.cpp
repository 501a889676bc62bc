/*
 * Checks the port chip's saved bytes and its register writes. A state block holds the control byte
 * and three latches in that order, and the flag stays out of it. Writes go to a latch or to the
 * control register, where bit 7 of the value chooses between a mode word and a change to a single
 * bit of port C.
 */
#include <gtest/gtest.h>

#include <vector>

#include "devices/i8255.hpp"

namespace plena::cores {
namespace {

TEST(I8255State, RoundTripsTheFourBytesWithoutTheFlag) {
  // The flag is set to 1 here so that its 0 after loading shows it was not saved.
  const I8255 ppi{1, 0x82, 0x12, 0x34, 0x56};
  sdk::StateWriter out;
  write_i8255_state(ppi, out);
  const auto bytes = out.finish();
  ASSERT_TRUE(bytes.has_value());
  // Name length, "i8255", version 1, payload size 4, then control and the latches.
  const std::vector<std::uint8_t> expected{5, 'i', '8', '2', '5', '5', 1, 0, 4, 0, 0, 0, 0x82, 0x12, 0x34, 0x56};
  EXPECT_EQ(*bytes, expected);

  I8255 back{};
  sdk::StateReader in(*bytes);
  read_i8255_state(back, in);
  ASSERT_TRUE(in.finish().has_value());
  EXPECT_EQ(back.flag, 0);
  EXPECT_EQ(back.control, 0x82);
  EXPECT_EQ(back.latch_a, 0x12);
  EXPECT_EQ(back.latch_b, 0x34);
  EXPECT_EQ(back.latch_c, 0x56);
}

TEST(I8255State, AShortBlockNamesTheMissingField) {
  // The declared size of 3 covers control, latch A and latch B, so the read fails at the fourth
  // field.
  const std::vector<std::uint8_t> bytes{5, 'i', '8', '2', '5', '5', 1, 0, 3, 0, 0, 0, 1, 2, 3};
  I8255 ppi{};
  sdk::StateReader in(bytes);
  read_i8255_state(ppi, in);
  const auto result = in.finish();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "estado incompleto: bloque 'i8255', campo 'latch_c'");
}

TEST(I8255Write, RegistersModeWordsAndPortCBits) {
  struct Case {
    const char* what;
    unsigned reg;
    std::uint8_t value;
    // Whether a mode word zeroes the three latches, which depends on the machine.
    bool mode_clears_latches;
    I8255 after;
  };
  // Port C starts at 0x0F so that both bit operations show. Value 0x0F has bit 7 clear, bit number
  // 7 in bits 3 to 1 and a 1 in bit 0, so C7 is set and 0x0F becomes 0x8F; value 0x00 clears C0
  // and gives 0x0E. The control byte stays 0x82 in both.
  const I8255 before{0, 0x82, 0x11, 0x22, 0x0F};
  const Case cases[] = {
      {"latch A", 0, 0xAA, true, {0, 0x82, 0xAA, 0x22, 0x0F}},
      {"latch B", 1, 0xBB, true, {0, 0x82, 0x11, 0xBB, 0x0F}},
      {"latch C", 2, 0xCC, true, {0, 0x82, 0x11, 0x22, 0xCC}},
      {"only the low two bits pick the register", 0x104, 0xAA, true, {0, 0x82, 0xAA, 0x22, 0x0F}},
      {"a mode word clears the latches", 3, 0x89, true, {0, 0x89, 0, 0, 0}},
      {"the Plus keeps them", 3, 0x89, false, {0, 0x89, 0x11, 0x22, 0x0F}},
      {"bit set: C7", 3, 0x0F, true, {0, 0x82, 0x11, 0x22, 0x8F}},
      {"bit reset: C0", 3, 0x00, true, {0, 0x82, 0x11, 0x22, 0x0E}},
  };
  for (const Case& c : cases) {
    I8255 ppi = before;
    ppi.write(c.reg, c.value, c.mode_clears_latches);
    EXPECT_EQ(ppi.control, c.after.control) << c.what;
    EXPECT_EQ(ppi.latch_a, c.after.latch_a) << c.what;
    EXPECT_EQ(ppi.latch_b, c.after.latch_b) << c.what;
    EXPECT_EQ(ppi.latch_c, c.after.latch_c) << c.what;
  }
}

}  // namespace
}  // namespace plena::cores
