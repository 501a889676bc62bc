/*
 * Checks two questions about a disk's catalogue: whether it lists any file, and which sectors
 * belong to a file or to the boot code. The CP/M disks are formatted by the program, read into an
 * image and given a directory sector; the first test turns the image back into .dsk bytes for
 * disk_holds_files, while the second hands it to SectorOwners. TR-DOS disks come from
 * new_trdos_disk and a fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/disk_files.hpp"
#include "media/dsk.hpp"
#include "media/trd_fixture.hpp"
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
  // 0xE5 in the first byte of a 32-byte entry marks it unused. The user number goes to byte 32,
  // the start of the second entry, so the search has to go past an unused first one.
  Bytes directory(512, 0xE5);
  directory[32] = *user;
  // EXPECT and not ASSERT, because a failed ASSERT returns without a value and cannot be used in a
  // function that returns Bytes.
  EXPECT_TRUE(plena::media::write_sector_data(image, track, first_sector, 512, directory));
  return *plena::media::write_dsk(image, file);
}

TEST(DiskFiles, ACatalogueWithoutFilesHoldsNone) {
  Bytes trd = plena::media::new_trdos_disk();
  Bytes trd_deleted = trd;
  // The first byte of a TR-DOS catalogue entry doubles as its state: 1 marks a removed file, a
  // letter is the start of a name.
  trd_deleted[0] = 1;
  Bytes trd_file = trd;
  trd_file[0] = 'b';
  // The signature followed by a file count of 0.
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
  // Users 0 and 3 count as files and 0x20, a disk label, does not. The directory is on track 1 for
  // first sector 1, track 0 for 0xC1 and track 2 for 0x41. Bytes of no known layout count as
  // holding files.
  for (const auto& c : cases) {
    EXPECT_EQ(disk_holds_files(c.extension, c.bytes), c.holds) << c.name;
  }
}

// A CP/M disk formatted by the program whose directory lists one file in block 2, the first
// after the directory's two.
plena::media::DiskImage cpm_disk_with_file(std::uint8_t first_sector, std::uint64_t directory_track) {
  plena::media::NewDiskFormat format;
  format.first_sector = first_sector;
  auto image = *plena::media::read_dsk(*plena::media::new_formatted_disk(format), {});
  Bytes directory(512, 0xE5);
  directory[0] = 0;
  // Byte 16 is the entry's first block number. Blocks are 1 KiB, two sectors, so block 2 is the
  // fifth and sixth sectors of the directory's track: ids 5 and 6 on the +3, 0xC5 and 0xC6 on a
  // CPC data disk.
  directory[16] = 2;
  EXPECT_TRUE(plena::media::write_sector_data(image, directory_track, first_sector, 512, directory));
  return image;
}

// The sectors a read of which loads: the file's, and the CPC's CP/M boot sector; never the
// catalogue's.
TEST(DiskFiles, SectorOwnersTellAFileFromTheCatalogue) {
  using plena::media::DiskSystem;
  const auto plus3 = cpm_disk_with_file(1, 1);
  const auto cpc_data = cpm_disk_with_file(0xC1, 0);
  const auto cpc_system = cpm_disk_with_file(0x41, 2);
  // 600 bytes take three 256-byte sectors, 1 to 3 of track 1, so sector 4 is the first one free.
  const auto trd = *plena::media::read_trd(plena::media::test::trd_with_file("other", 'C', 0, 600, Bytes(600, 7)), {});
  const struct {
    std::string name;
    DiskSystem system;
    const plena::media::DiskImage& image;
    std::uint64_t track;
    std::uint8_t id;
    // Whether a read of the sector counts as loading. It is independent of boot: the same CPC
    // system disk has a boot sector under both systems, but reading it loads only under amsdos.
    bool loads;
    bool boot;
  } cases[] = {
      {"+3 file, first sector", DiskSystem::plus3dos, plus3, 1, 5, true, false},
      {"+3 file, second sector", DiskSystem::plus3dos, plus3, 1, 6, true, false},
      {"+3 directory", DiskSystem::plus3dos, plus3, 1, 1, false, false},
      {"+3 free block", DiskSystem::plus3dos, plus3, 1, 7, false, false},
      {"+3 boot sector", DiskSystem::plus3dos, plus3, 0, 1, false, true},
      {"CPC data file", DiskSystem::amsdos, cpc_data, 0, 0xC5, true, false},
      {"CPC data directory", DiskSystem::amsdos, cpc_data, 0, 0xC1, false, false},
      {"CPC system file", DiskSystem::amsdos, cpc_system, 2, 0x46, true, false},
      {"CPC system directory", DiskSystem::amsdos, cpc_system, 2, 0x41, false, false},
      {"CPC system boot, on the CPC", DiskSystem::amsdos, cpc_system, 0, 0x41, true, true},
      {"CPC system boot, on the +3", DiskSystem::plus3dos, cpc_system, 0, 0x41, false, true},
      {"TR-DOS file, first sector", DiskSystem::trdos, trd, 1, 1, true, false},
      {"TR-DOS file, third sector", DiskSystem::trdos, trd, 1, 3, true, false},
      {"TR-DOS after the file", DiskSystem::trdos, trd, 1, 4, false, false},
      {"TR-DOS catalogue", DiskSystem::trdos, trd, 0, 1, false, false},
      {"TR-DOS disk information", DiskSystem::trdos, trd, 0, 9, false, false},
      {"no disk system", DiskSystem::none, plus3, 1, 5, false, false},
  };
  for (const auto& c : cases) {
    // Ownership depends on the system as well as the image, so each row builds its own; under
    // DiskSystem::none even a sector of the +3 file belongs to nothing.
    const plena::media::SectorOwners owners(c.system, c.image);
    EXPECT_EQ(owners.loads(c.track, c.id), c.loads) << c.name;
    EXPECT_EQ(owners.boot(c.track, c.id), c.boot) << c.name;
  }
}

}  // namespace
