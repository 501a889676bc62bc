/*
 * Checks the number sniffed from the start of a .tap: its first block's length and the bytes after
 * it decide.
 */
#include "media/tap_kind.hpp"

#include <vector>

#include <gtest/gtest.h>

namespace plena::media {
namespace {

struct SniffCase {
  std::vector<std::uint8_t> bytes;
  int kind;
};

TEST(SniffTapKind, Table) {
  // With length 19 and flag 0x00, a next byte of 3 gives 1 but 4 gives 0.
  const SniffCase cases[] = {
      {{}, 0},
      {{26, 0}, 0},
      {{26, 0, 0x00}, 2},
      {{26, 0, 0x20, 'n'}, 2},
      {{26, 0, 0x01}, 0},
      {{26, 0, 0xA0}, 0},
      {{19, 0, 0x00, 3}, 1},
      {{19, 0, 0x00, 4}, 0},
      {{19, 0, 0x00}, 0},
      {{19, 0, 0xFF, 0}, 0},
      {{19, 1, 0x00, 0}, 0},
      {{2, 0, 0xFF, 0}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sniff_tap_kind(c.bytes), c.kind) << c.bytes.size();
  }
}

}  // namespace
}  // namespace plena::media
