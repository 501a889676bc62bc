/*
 * Pins the table of snapshot formats, its order and the reader in each row, and the lookup by
 * extension.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/snapshot_formats.hpp"

namespace plena::media {
namespace {

TEST(SnapshotFormats, RowsAndLookup) {
  ASSERT_EQ(snapshot_formats.size(), 3u);
  EXPECT_EQ(snapshot_formats[0].extension, "sna");
  EXPECT_EQ(snapshot_formats[0].reader, &read_sna);
  EXPECT_EQ(snapshot_formats[1].extension, "z80");
  EXPECT_EQ(snapshot_formats[1].reader, &read_z80);
  EXPECT_EQ(snapshot_formats[2].extension, "szx");
  EXPECT_EQ(snapshot_formats[2].reader, &read_szx);
  EXPECT_EQ(find_snapshot_format("z80"), &snapshot_formats[1]);
  // The match is exact: case, a leading dot, a prefix or a longer name all give null.
  for (const char* other : {"", "SNA", ".sna", "sn", "snap", "tap"}) {
    EXPECT_EQ(find_snapshot_format(other), nullptr) << other;
  }
}

}  // namespace
}  // namespace plena::media
