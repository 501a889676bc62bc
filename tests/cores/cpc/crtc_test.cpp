/*
 * Steps a CRTC one character at a time and checks its sync widths, start address reload and frame
 * height. The tests build their chip with crtc_of, then watch its counters and sync flags between
 * steps.
 */
#include <gtest/gtest.h>

#include "cores/cpc/crtc.hpp"

namespace plena::cores::cpc {
namespace {

Crtc crtc_of(std::uint8_t type, std::uint8_t r3) {
  Crtc crtc;
  crtc.type = type;
  crtc.power_on();
  crtc.r[1] = 40;
  crtc.r[2] = 46;
  crtc.r[3] = r3;
  crtc.r[6] = 25;
  crtc.r[7] = 30;
  return crtc;
}

struct SyncCounts {
  unsigned hsync_characters = 0;  // in one line
  unsigned vsync_lines = 0;       // in one frame
};

SyncCounts count_syncs(Crtc crtc) {
  SyncCounts counts;
  // One line from its start, then the rest of a 312-line frame of 64 characters.
  for (unsigned i = 0; i < 64; ++i) {
    crtc.step();
    counts.hsync_characters += crtc.hsync ? 1 : 0;
  }
  unsigned vsync_steps = 0;
  for (unsigned i = 0; i < 312 * 64; ++i) {
    crtc.step();
    vsync_steps += crtc.vsync ? 1 : 0;
  }
  // A line is 64 steps, so vsync seen on 192 steps is 3 lines.
  counts.vsync_lines = vsync_steps / 64;
  return counts;
}

TEST(CpcCrtc, SyncWidthsByType) {
  struct Row {
    std::uint8_t r3;
    unsigned hsync[4];
    unsigned vsync[4];
  };
  // R3's low half is the hsync width and its high half the vsync height: 0x3E asks for 14
  // characters and 3 lines, but types 1 and 2 hold vsync for 16. A zero height gives 16 lines; a
  // zero width gives no hsync on types 0 and 1.
  const Row rows[] = {
      {0x00, {0, 0, 16, 16}, {16, 16, 16, 16}},
      {0x3E, {14, 14, 14, 14}, {3, 16, 16, 3}},
      {0x8E, {14, 14, 14, 14}, {8, 16, 16, 8}},
  };
  for (const Row& row : rows) {
    for (std::uint8_t type = 0; type < 4; ++type) {
      SCOPED_TRACE(testing::Message() << "R3 " << int{row.r3} << " type " << int{type});
      const SyncCounts counts = count_syncs(crtc_of(type, row.r3));
      EXPECT_EQ(counts.hsync_characters, row.hsync[type]);
      EXPECT_EQ(counts.vsync_lines, row.vsync[type]);
    }
  }
}

TEST(CpcCrtc, StartAddressReloadInTheFirstRow) {
  for (std::uint8_t type = 0; type < 4; ++type) {
    SCOPED_TRACE(int{type});
    Crtc crtc = crtc_of(type, 0x8E);
    for (unsigned i = 0; i < 10; ++i) crtc.step();
    crtc.r[12] = 0x10;
    crtc.r[13] = 0x00;
    while (crtc.hcc != 0) crtc.step();
    EXPECT_EQ(crtc.ra, 1);
    // R12 and R13 changed in mid-line: type 1 takes them at the next raster, the others keep the
    // frame's address.
    EXPECT_EQ(crtc.ma, type == 1 ? 0x1000 : 0x0000);
  }
}

TEST(CpcCrtc, PowerOnFrameIs312Lines) {
  Crtc crtc = crtc_of(1, 0x8E);
  unsigned lines = 0;
  // Steps first, since the starting position already meets the end condition.
  do {
    crtc.step();
    lines += crtc.hcc == 0 ? 1 : 0;
  } while (!(crtc.vcc == 0 && crtc.ra == 0 && crtc.hcc == 0));
  EXPECT_EQ(lines, 312u);
}

TEST(CpcCrtc, VerticalAdjustAddsRasters) {
  Crtc crtc = crtc_of(1, 0x8E);
  crtc.r[5] = 4;
  unsigned lines = 0;
  do {
    crtc.step();
    lines += crtc.hcc == 0 ? 1 : 0;
  } while (!(crtc.vcc == 0 && crtc.ra == 0 && crtc.hcc == 0));
  EXPECT_EQ(lines, 316u);
}

}  // namespace
}  // namespace plena::cores::cpc
