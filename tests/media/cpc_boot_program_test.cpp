/*
 * Checks how find_cpc_boot_program chooses the file to start from a disk's directory. Each disk is
 * formatted in memory and read back through the DSK reader, then write_directory may put entries
 * where the layout keeps its directory. The tests cover the choice among several files and the
 * choice of layout.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "media/cpc_boot_program.hpp"
#include "media/disk_formats.hpp"
#include "media/dsk.hpp"

namespace plena::media {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A formatted disk of one layout: sectors from first_sector on every track.
DiskImage formatted(std::uint8_t first_sector, std::uint8_t size_code = 2) {
  NewDiskFormat format;
  format.first_sector = first_sector;
  // The sector size is 128 << size_code: 2 gives the 512 bytes that write_directory needs, 1 gives
  // 256.
  format.size_code = size_code;
  auto bytes = new_formatted_disk(format);
  EXPECT_TRUE(bytes.has_value());
  const sdk::ContentView content{PLENA_MEDIA_DISK, "d.dsk", *bytes};
  auto image = find_disk_reader(disk_formats, "dsk", content, DiskReadOptions{});
  EXPECT_TRUE(image.has_value());
  return std::move(*image);
}

struct Entry {
  std::string name;       // 8 characters
  std::string extension;  // 3 characters
  std::uint8_t records = 8;
  bool hidden = false;
  std::uint8_t user = 0;
  std::uint8_t extent = 0;
};

// Writes the entries into the directory's first sector at the cylinder of the layout.
void write_directory(DiskImage& image, std::uint32_t cylinder, std::uint8_t first_sector,
                     const std::vector<Entry>& entries) {
  // 0xE5 marks an unused entry in CP/M, so the slots after the given ones read as free. One sector
  // holds 512 / 32 = 16 entries.
  Bytes sector(512, 0xE5);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::uint8_t* entry = sector.data() + i * 32;
    std::fill(entry, entry + 32, 0);
    entry[0] = entries[i].user;
    for (std::size_t c = 0; c < 8; ++c) entry[1 + c] = static_cast<std::uint8_t>(entries[i].name[c]);
    for (std::size_t c = 0; c < 3; ++c) entry[9 + c] = static_cast<std::uint8_t>(entries[i].extension[c]);
    // The top bit of the second extension character is the CP/M system attribute, which hides the
    // file from listings.
    if (entries[i].hidden) entry[10] |= 0x80;
    entry[12] = entries[i].extent;
    entry[15] = entries[i].records;
    entry[16] = 2;
  }
  // Tracks are numbered across sides, so this is the first side of the cylinder.
  ASSERT_TRUE(write_sector_data(image, std::uint64_t{cylinder} * image.sides, first_sector, 512, sector));
}

TEST(CpcBootProgram, ScoresPickTheProgram) {
  struct Case {
    std::vector<Entry> entries;
    const char* chosen;
  };
  // In order: a hidden BIN beats a longer BAS; BIN beats a blank extension; a later extent and
  // another user's file are passed over; 0xA0 is a space with its top bit set, and is trimmed; a
  // leading dash wins over BAS.
  const Case cases[] = {
      {{{"GAME    ", "BAS", 40}, {"DISC    ", "BIN", 8, true}}, "DISC.BIN"},
      {{{"NOEXT   ", "   ", 128}, {"X       ", "BIN", 4}}, "X.BIN"},
      {{{"PART    ", "BIN", 8, false, 0, 1}, {"OTHER   ", "BIN", 8, false, 1}, {"FIRST   ", "DAT", 8}}, "FIRST.DAT"},
      {{{"A\xA0\xA0     ", "BAS", 8}}, "A.BAS"},
      {{{"-LOADER ", "   ", 8}, {"LOADER  ", "BAS", 8}}, "-LOADER"},
  };
  for (const Case& c : cases) {
    DiskImage image = formatted(0xC1);
    write_directory(image, 0, 0xC1, c.entries);
    const CpcBootProgram program = find_cpc_boot_program(image);
    EXPECT_FALSE(program.no_program) << c.chosen;
    EXPECT_EQ(program.name, c.chosen);
  }
}

TEST(CpcBootProgram, TheFirstLayoutFoundDecides) {
  // An all-0xE5 data directory ends the search even with a system directory behind it.
  DiskImage data = formatted(0xC1);
  EXPECT_TRUE(find_cpc_boot_program(data).no_program);

  DiskImage system = formatted(0x41);
  // This layout keeps its directory on cylinder 2, whereas the 0xC1 one has it on cylinder 0.
  write_directory(system, 2, 0x41, {{"BOOT    ", "BIN", 8}});
  EXPECT_EQ(find_cpc_boot_program(system).name, "BOOT.BIN");

  // Sectors of 256 bytes are not a data directory.
  DiskImage small = formatted(0xC1, 1);
  EXPECT_TRUE(find_cpc_boot_program(small).no_program);
  // An image with no tracks gives the same answer as an empty directory.
  EXPECT_TRUE(find_cpc_boot_program(DiskImage{}).no_program);
}

}  // namespace
}  // namespace plena::media
