#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/disk_files.hpp"
#include "media/dsk.hpp"
#include "media/trdos.hpp"

namespace {

using plena::media::disk_holds_files;
using Bytes = std::vector<std::uint8_t>;

// A CP/M disk formatted by the program, with one directory entry of user `user` written
// on sector `sector` of track `track` when `user` is given.
Bytes cpm_disk(std::uint8_t first_sector, std::uint64_t track, std::optional<std::uint8_t> user) {
  plena::media::NewDiskFormat format;
  format.first_sector = first_sector;
  Bytes file = *plena::media::new_formatted_disk(format);
  if (!user) return file;
  auto image = *plena::media::read_dsk(file, {});
  Bytes directory(512, 0xE5);
  directory[32] = *user;
  EXPECT_TRUE(plena::media::write_sector_data(image, track, first_sector, 512, directory));
  return *plena::media::write_dsk(image, file);
}

TEST(DiskFiles, ACatalogueWithoutFilesHoldsNone) {
  Bytes trd = plena::media::new_trdos_disk();
  Bytes trd_deleted = trd;
  trd_deleted[0] = 1;
  Bytes trd_file = trd;
  trd_file[0] = 'b';
  Bytes scl = {'S', 'I', 'N', 'C', 'L', 'A', 'I', 'R', 0};
  const struct {
    std::string name;
    std::string extension;
    Bytes bytes;
    bool holds;
  } cases[] = {
      {"blank +3", "dsk", cpm_disk(1, 1, std::nullopt), false},
      {"+3 with a file", "dsk", cpm_disk(1, 1, 0), true},
      {"+3 with a label only", "dsk", cpm_disk(1, 1, 0x20), false},
      {"blank CPC data", "dsk", cpm_disk(0xC1, 0, std::nullopt), false},
      {"CPC data with a file", "dsk", cpm_disk(0xC1, 0, 3), true},
      {"blank CPC system", "dsk", cpm_disk(0x41, 2, std::nullopt), false},
      {"CPC system with a file", "dsk", cpm_disk(0x41, 2, 0), true},
      {"blank TR-DOS", "trd", trd, false},
      {"TR-DOS with a removed file", "trd", trd_deleted, false},
      {"TR-DOS with a file", "trd", trd_file, true},
      {"empty .scl", "scl", scl, false},
      {"an unknown layout", "dsk", Bytes(100, 0), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(disk_holds_files(c.extension, c.bytes), c.holds) << c.name;
  }
}

}  // namespace
