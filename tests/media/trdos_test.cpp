/*
 * Builds small TR-DOS disks as .trd and .scl bytes and checks reading, saving and the added boot
 * file against known bytes. A .trd is turned into a disk image whose sectors are then looked up by
 * track and id; an .scl archive carries no positions, so the reader must lay its files out and
 * fill the catalogue and the system sector itself. Positions are counted in logical sectors, 16 to
 * a track: sector id is the remainder plus 1, and files start at logical sector 16, the first of
 * track 1. The final test compares the result with scl2trd where that tool is installed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "media/trdos.hpp"
#include "support/run_executable.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"

namespace plena::media {
namespace {

// One catalogue entry for trd_with_files. The name must have at least 8 characters, since exactly
// 8 bytes are copied from it.
struct TrdosFile {
  std::string name;  // 8 characters
  std::uint8_t type = 'B';
  std::uint8_t sectors = 1;
  bool deleted = false;
};

// A .trd image of a blank disk holding the files one after another from track 1, each
// sector filled with its file's number and the sector's index.
std::vector<std::uint8_t> trd_with_files(const std::vector<TrdosFile>& files) {
  std::vector<std::uint8_t> trd = new_trdos_disk();
  // Next free logical sector. The 16 sectors of track 0 hold the catalogue and the system sector.
  std::uint64_t next = 16;
  std::uint8_t deleted = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const TrdosFile& f = files[i];
    std::uint8_t* entry = trd.data() + i * 16;
    std::memcpy(entry, f.name.data(), 8);
    // A first name byte of 1 marks a deleted file. Its entry and sectors stay in place, so it
    // still counts towards the number of files and the space used.
    if (f.deleted) entry[0] = 1, ++deleted;
    entry[8] = f.type;
    entry[9] = 0x10;
    entry[11] = f.sectors;  // length in bytes, low byte
    entry[13] = f.sectors;
    // Start position, as sector within the track and then track. After a first file of 5 sectors,
    // next is 21, which gives sector 5 of track 1.
    entry[14] = static_cast<std::uint8_t>(next % 16);
    entry[15] = static_cast<std::uint8_t>(next / 16);
    for (std::uint64_t s = 0; s < f.sectors; ++s) {
      // The byte i + 1 tells the files apart and never equals the zeros of free space for the
      // short lists used here; byte 1 of each sector then tells its place in the file.
      std::memset(trd.data() + (next + s) * 256, static_cast<int>(i + 1), 256);
      trd[(next + s) * 256 + 1] = static_cast<std::uint8_t>(s);
    }
    next += f.sectors;
  }
  std::uint8_t* sys = trd.data() + 0x800;
  sys[0xE1] = static_cast<std::uint8_t>(next % 16);
  sys[0xE2] = static_cast<std::uint8_t>(next / 16);
  sys[0xE4] = static_cast<std::uint8_t>(files.size());
  // 159 tracks of 16 sectors make 2544 for files. One file of 2 sectors leaves next at 18, so 2542
  // are free.
  const std::uint64_t free = 2544 - (next - 16);
  sys[0xE5] = static_cast<std::uint8_t>(free);
  sys[0xE6] = static_cast<std::uint8_t>(free >> 8);
  sys[0xF4] = deleted;
  return trd;
}

// On failure the test is marked failed and an empty image is returned, so the caller goes on. The
// message is evaluated only on failure, when error() is valid.
DiskImage read_trd_ok(const std::vector<std::uint8_t>& file) {
  auto image = read_trd(file, {});
  EXPECT_TRUE(image) << image.error().message;
  return image ? std::move(*image) : DiskImage{};
}

// The track is an index into the image's tracks: on a two-sided disk, cylinder * 2 + side. Ids
// start at 1. The bytes are copied out, so a sector taken before a change can be compared with the
// one after it.
std::vector<std::uint8_t> sector(const DiskImage& image, std::uint64_t track, std::uint8_t id) {
  const auto data = find_sector_data(image, track, id, 256);
  EXPECT_TRUE(data) << track << " " << int(id);
  return data ? std::vector<std::uint8_t>(data->begin(), data->end()) : std::vector<std::uint8_t>{};
}

TEST(Trdos, BlankDiskRoundTrips) {
  const std::vector<std::uint8_t> blank = new_trdos_disk();
  ASSERT_EQ(blank.size(), 655360u);
  // Offset 0x8E5 is byte 0xE5 of sector 9, which starts at 0x800. Together with the next byte it
  // reads 0x09F0 = 2544 free sectors.
  EXPECT_EQ(blank[0x8E5], 0xF0);
  EXPECT_EQ(blank[0x8E6], 0x09);
  EXPECT_EQ(blank[0x8E3], 0x16);
  EXPECT_EQ(blank[0x8E7], 0x10);
  const DiskImage image = read_trd_ok(blank);
  EXPECT_EQ(image.sides, 2u);
  EXPECT_EQ(image.cylinders, 80u);
  const auto saved = write_trd(image, blank);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->size(), 4096u * 160);
  EXPECT_EQ(*saved, blank);
}

TEST(Trdos, TrdGeometryFromTypeAndSize) {
  struct Case {
    const char* what;
    std::size_t size;
    std::uint8_t type;
    std::uint8_t id = 0x10;
    // -1 is used for cases that must be read, because 0 is itself one of the error codes.
    std::int32_t code = -1;  // -1: read
    std::uint32_t sides = 0, cylinders = 0;
  };
  // Sector 9 ends at byte 2304, so 2303 bytes are refused and 2304 already give a full 80
  // cylinders. A larger file raises the count, rounded up: one byte past 81 cylinders makes 82.
  // The count stops at 83.
  const Case cases[] = {
      {"2303 bytes", 2303, 0x16, 0x10, 0},
      {"2304 bytes", 2304, 0x16, 0x10, -1, 2, 80},
      {"82 cylinders", 82 * 2 * 4096, 0x16, 0x10, -1, 2, 82},
      {"84 cylinders cut at 83", 84 * 2 * 4096, 0x16, 0x10, -1, 2, 83},
      {"81 cylinders and a bit", 81 * 2 * 4096 + 1, 0x16, 0x10, -1, 2, 82},
      {"type 0x17", 40 * 2 * 4096, 0x17, 0x10, -1, 2, 40},
      {"type 0x18", 80 * 4096, 0x18, 0x10, -1, 1, 80},
      {"type 0x19", 40 * 4096, 0x19, 0x10, -1, 1, 40},
      {"type 0x1A", 80 * 2 * 4096, 0x1A, 0x10, 1},
      {"type 0x15", 80 * 2 * 4096, 0x15, 0x10, 1},
      {"no TR-DOS id", 80 * 2 * 4096, 0x16, 0x11, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> file(c.size, 0);
    // Keeps the two writes inside the file if a shorter case is added.
    if (file.size() > 0x8E7) {
      file[0x8E3] = c.type;
      file[0x8E7] = c.id;
    }
    const auto image = read_trd(file, {});
    if (c.code >= 0) {
      ASSERT_FALSE(image);
      EXPECT_EQ(image.error().code, c.code);
      EXPECT_EQ(image.error().message,
                c.code == 0 ? ".trd: falta el sector 9 de la pista 0" : ".trd: el sector 9 no es de TR-DOS");
      continue;
    }
    ASSERT_TRUE(image);
    EXPECT_EQ(image->sides, c.sides);
    EXPECT_EQ(image->cylinders, c.cylinders);
    EXPECT_EQ(image->tracks.size(), c.sides * c.cylinders);
    // Sectors the file does not reach are laid with zeros.
    EXPECT_EQ(sector(*image, image->tracks.size() - 1, 16), std::vector<std::uint8_t>(256, 0));
  }
}

// Dumps may stop after the last used sector, not before it.
TEST(Trdos, TrdCutBeforeItsFilesEndIsRefused) {
  // Three tracks of a one-sided disk are 12,288 bytes. The first free sector is (3 * 16 + 2) = 50,
  // so the files reach byte 50 * 256 = 12,800, and 512 more bytes are exactly enough.
  std::vector<std::uint8_t> file(3 * 4096, 0);
  file[0x8E1] = 2;
  file[0x8E2] = 3;  // the first free sector: logical track 3, sector 2
  file[0x8E3] = 0x19;
  file[0x8E7] = 0x10;
  const auto cut = read_trd(file, {});
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().code, 0);
  EXPECT_EQ(cut.error().message,
            ".trd: el archivo esta cortado: los archivos del disco llegan al byte 12800 y tiene 12288");
  file.resize(3 * 4096 + 512);
  EXPECT_TRUE(read_trd(file, {}));
}

TEST(Trdos, TrdSavesTheCylindersInUseAndNamesAMissingSector) {
  std::vector<std::uint8_t> file(40 * 4096, 0);
  file[0x8E3] = 0x19;
  file[0x8E7] = 0x10;
  DiskImage image = read_trd_ok(file);
  // Cylinders past 9 lose their sectors: only ten are saved.
  for (std::size_t t = 10; t < 40; ++t)
    image.tracks[t] = DiskTrack{std::vector<std::uint8_t>(6250, 0x4E), std::vector<std::uint8_t>(6250, 0)};
  auto saved = write_trd(image, file);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->size(), 10u * 4096);
  // The ten cylinders that still have sectors must be saved unchanged.
  EXPECT_TRUE(std::equal(saved->begin(), saved->end(), file.begin()));

  // Sector 5 of cylinder 3 renamed: the save names cylinder, side and id.
  DiskImage two_sided = read_trd_ok(new_trdos_disk());
  DiskTrack& track = two_sided.tracks[3 * 2 + 1];
  // Looks for the ID fields in the raw track: the mark 0xFE after a 0xA1 sync byte, with the
  // sector id three bytes on. Changing id 5 there makes sector 5 impossible to find while its data
  // stays on the track.
  for (std::size_t i = 0; i + 3 < track.data.size(); ++i) {
    if (track.data[i] == 0xFE && track.data[i - 1] == 0xA1 && track.data[i + 3] == 5) track.data[i + 3] = 0x55;
  }
  saved = write_trd(two_sided, {});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().code, 2);
  EXPECT_EQ(saved.error().message, ".trd: a la pista 3 de la cara 1 le falta el sector 5 de 256 bytes de TR-DOS");

  // A disk with no sectors at all is no error: the save succeeds with zero bytes.
  EXPECT_EQ(write_trd(DiskImage(2, 80, 6250), {})->size(), 0u);
}

std::vector<std::uint8_t> scl_file(const std::vector<std::pair<std::uint8_t, std::uint8_t>>& files) {
  // Each file: its first name byte and its length in sectors.
  std::vector<std::uint8_t> out = {'S', 'I', 'N', 'C', 'L', 'A', 'I', 'R', static_cast<std::uint8_t>(files.size())};
  for (const auto& [first, sectors] : files) {
    // An archive entry is the first 14 bytes of a catalogue entry, without the start sector and
    // track. The length in bytes is little-endian, so a 0 followed by the sector count means
    // sectors * 256.
    const std::uint8_t entry[14] = {first, 'A', 'M', 'E', ' ', ' ', ' ', ' ', 'C', 0, 0x80, 0, sectors, sectors};
    out.insert(out.end(), entry, entry + 14);
  }
  std::uint8_t fill = 1;
  for (const auto& [first, sectors] : files) {
    // The data follows the whole directory, in the same order. The first file is filled with 1,
    // the second with 2 and so on, which lets the tests see whose sector they read.
    out.insert(out.end(), std::size_t{sectors} * 256, fill++);
  }
  std::uint32_t sum = 0;
  // The checksum is the sum of the bytes before it, signature included, stored in 4 bytes with the
  // lowest first.
  for (std::uint8_t b : out) sum += b;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(sum >> (8 * i)));
  return out;
}

TEST(Trdos, SclFaults) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    std::int32_t code;
    std::string message;
  };
  // Only the count is changed; there is still one entry. The error about the count must therefore
  // come before the one about missing entries.
  std::vector<std::uint8_t> many = scl_file({{'x', 1}});
  many[8] = 129;
  std::vector<std::uint8_t> short_directory = scl_file({{'x', 1}, {'y', 1}});
  // Signature and count (9 bytes), one whole entry and 5 bytes of the second.
  short_directory.resize(9 + 14 + 5);
  // 9 * 255 + 250 = 2545 sectors, one more than a disk holds.
  std::vector<std::pair<std::uint8_t, std::uint8_t>> too_big(9, {'f', 255});
  too_big.push_back({'g', 250});
  std::vector<std::uint8_t> cut_files = scl_file({{'x', 2}});
  cut_files.resize(cut_files.size() - 4 - 300);  // no checksum, and 300 bytes of the file gone
  const Case cases[] = {
      {"8 bytes", {'S', 'I', 'N', 'C', 'L', 'A', 'I', 'R'}, 1, ".scl: falta la firma SINCLAIR"},
      {"other signature", {'S', 'I', 'N', 'C', 'L', 'A', 'I', 'X', 1}, 1, ".scl: falta la firma SINCLAIR"},
      {"0 files", scl_file({}), 1, ".scl: 0 archivos (1 a 128)"},
      {"129 files", many, 1, ".scl: 129 archivos (1 a 128)"},
      {"short directory", short_directory, 0, ".scl: faltan entradas del directorio"},
      {"2545 sectors", scl_file(too_big), 2, ".scl: los archivos no entran en un disco"},
      {"files cut short", cut_files, 0, ".scl: el archivo esta cortado: faltan 300 bytes de sus archivos"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto image = read_scl(c.file, {});
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error().code, c.code);
    EXPECT_EQ(image.error().message, c.message);
  }
}

TEST(Trdos, SclBuildsTheCatalogueAndSystemSector) {
  // 9 * 255 + 249 = 2544 sectors fill the disk exactly. The first free position is then track 160,
  // sector 0, just past the last track, with 0 sectors free.
  std::vector<std::pair<std::uint8_t, std::uint8_t>> full(9, {'f', 255});
  full.push_back({'g', 249});
  auto image = read_scl(scl_file(full), {});
  ASSERT_TRUE(image) << image.error().message;
  auto sys = sector(*image, 0, 9);
  EXPECT_EQ(sys[0xE1], 0);
  EXPECT_EQ(sys[0xE2], 160);
  EXPECT_EQ(sys[0xE4], 10);
  EXPECT_EQ(sys[0xE5] | sys[0xE6] << 8, 0);

  // The files take 3, 2 and 1 sectors and so start at sectors 0, 3 and 5 of track 1. The first
  // free one is 6, and 2544 - 6 = 2538 remain. The second file is deleted but keeps its place.
  image = read_scl(scl_file({{'a', 3}, {1, 2}, {'c', 1}}), {});
  ASSERT_TRUE(image);
  EXPECT_EQ(image->sides, 2u);
  EXPECT_EQ(image->cylinders, 80u);
  const auto catalogue = sector(*image, 0, 1);
  EXPECT_EQ(catalogue[14], 0);  // first file: sector 0
  EXPECT_EQ(catalogue[15], 1);  // of track 1
  EXPECT_EQ(catalogue[16 + 14], 3);
  EXPECT_EQ(catalogue[16 + 15], 1);
  EXPECT_EQ(catalogue[32 + 14], 5);
  sys = sector(*image, 0, 9);
  EXPECT_EQ(sys[0xE1], 6);
  EXPECT_EQ(sys[0xE2], 1);
  EXPECT_EQ(sys[0xE3], 0x16);
  EXPECT_EQ(sys[0xE4], 3);
  EXPECT_EQ(sys[0xE5] | sys[0xE6] << 8, 2538);
  EXPECT_EQ(sys[0xE7], 0x10);
  EXPECT_EQ(sys[0xF4], 1);  // the deleted second file
  // Logical sector 3 of track 1 is sector id 4: the second file's first sector.
  EXPECT_EQ(sector(*image, 1, 4)[0], 2);
  EXPECT_EQ(sector(*image, 1, 6)[0], 3);
  EXPECT_EQ(sector(*image, 1, 7)[0], 0);
}

TEST(Trdos, SclWritesEveryEntryAndItsChecksum) {
  // 17 sectors run from track 1 into track 2, and the second file is a deleted one. The saved
  // archive must still equal the source byte for byte, so deleted entries are written too.
  const std::vector<std::uint8_t> file = scl_file({{'a', 17}, {1, 2}});
  const auto image = read_scl(file, {});
  ASSERT_TRUE(image);
  const auto saved = write_scl(*image, {});
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_EQ(*saved, file);
  EXPECT_EQ((*saved)[8], 2);

  const auto empty = write_scl(read_trd_ok(new_trdos_disk()), {});
  ASSERT_TRUE(empty);
  // The letters of SINCLAIR add up to 597 = 0x0255 and the count adds 0, hence the checksum bytes
  // 0x55, 0x02, 0, 0.
  EXPECT_EQ(*empty, (std::vector<std::uint8_t>{'S', 'I', 'N', 'C', 'L', 'A', 'I', 'R', 0, 0x55, 0x02, 0x00, 0x00}));
  // The archive of an empty disk is one the reader refuses.
  EXPECT_EQ(read_scl(*empty, {}).error().message, ".scl: 0 archivos (1 a 128)");
}

TEST(Trdos, SclWriterRefusals) {
  std::vector<std::uint8_t> trd = trd_with_files({{"prog    ", 'B', 2}});
  // The first byte of the system sector must be 0 for the disk to count as TR-DOS.
  trd[0x800] = 1;
  EXPECT_EQ(write_scl(read_trd_ok(trd), {}).error().message, ".scl: el disco no tiene la especificacion de TR-DOS");
  trd = trd_with_files({{"prog    ", 'B', 2}});
  trd[0x8E4] = 129;
  EXPECT_EQ(write_scl(read_trd_ok(trd), {}).error().code, 2);
  // A file that runs past the last cylinder.
  trd = trd_with_files({{"prog    ", 'B', 2}});
  // Byte 15 is the start track of the first entry; the disk has tracks 0 to 159.
  trd[15] = 200;
  EXPECT_EQ(write_scl(read_trd_ok(trd), {}).error().message, ".scl: falta el sector 1 de la pista 200 de un archivo");
  trd = trd_with_files({{"prog    ", 'B', 2}});
  trd[0x8E4] = 17;
  DiskImage image = read_trd_ok(trd);
  // With its flags one entry shorter than its data, track 0 no longer yields a system sector, so
  // the writer gives the same error as for a foreign disk.
  image.tracks[0].flags.pop_back();
  EXPECT_EQ(write_scl(image, {}).error().message, ".scl: el disco no tiene la especificacion de TR-DOS");
}

TEST(Trdos, BootFileRunsTheFirstBasicProgram) {
  DiskImage image = read_trd_ok(trd_with_files({{"prog    ", 'B', 3}}));
  const auto before = sector(image, 0, 9);
  ASSERT_TRUE(add_trdos_boot_file(image));
  // The program takes logical sectors 16 to 18, so the boot file lands on 19: track 1, id 4.
  const auto program = sector(image, 1, 4);
  const std::vector<std::uint8_t> expected_start = {
      0x00, 0x01, 0x1C, 0x00, 0xF9, 0xC0, 0x31, 0x35, 0x36, 0x31, 0x39, 0x0E, 0x00, 0x00, 0x03, 0x3D, 0x00, 0x3A,
      0xEA, 0x3A, 0xF7, 0x22, 'p',  'r',  'o',  'g',  ' ',  ' ',  ' ',  ' ',  0x22, 0x0D, 0x80, 0xAA, 0x01, 0x00};
  EXPECT_TRUE(std::equal(expected_start.begin(), expected_start.end(), program.begin()));
  EXPECT_TRUE(std::all_of(program.begin() + 36, program.end(), [](std::uint8_t b) { return b == 0; }));
  const auto catalogue = sector(image, 0, 1);
  // Both lengths are 0x20 = 32, though 36 bytes are stored: the last four, 0x80 0xAA and a line
  // number, are not counted. The file uses one sector, at sector 3 of track 1.
  const std::vector<std::uint8_t> entry = {'b', 'o',  'o',  't',  ' ',  ' ', ' ', ' ',
                                           'B', 0x20, 0x00, 0x20, 0x00, 1,   3,   1};
  EXPECT_TRUE(std::equal(entry.begin(), entry.end(), catalogue.begin() + 16));
  const auto sys = sector(image, 0, 9);
  EXPECT_EQ(sys[0xE4], 2);
  EXPECT_EQ(sys[0xE1], 4);
  EXPECT_EQ(sys[0xE2], 1);
  EXPECT_EQ((sys[0xE5] | sys[0xE6] << 8) + 1, before[0xE5] | before[0xE6] << 8);
  EXPECT_TRUE(image.tracks[1].modified);
  EXPECT_TRUE(image.tracks[0].modified);
  EXPECT_FALSE(image.tracks[2].modified);
  // The disk now has a boot file, so a second call must refuse.
  EXPECT_FALSE(add_trdos_boot_file(image));

  // The program ends a track: the next free sector is the first of the next one.
  image = read_trd_ok(trd_with_files({{"code    ", 'C', 4}, {"prog    ", 'B', 11}}));
  ASSERT_TRUE(add_trdos_boot_file(image));
  EXPECT_EQ(sector(image, 1, 16)[22], 'p');
  EXPECT_EQ(sector(image, 0, 9)[0xE1], 0);
  EXPECT_EQ(sector(image, 0, 9)[0xE2], 2);
}

// Returns void because ASSERT_TRUE needs it. The modified mark is cleared afterwards, so that any
// mark found later comes from add_trdos_boot_file.
void set_system_byte(DiskImage& image, std::size_t offset, std::uint8_t value) {
  std::vector<std::uint8_t> sys = sector(image, 0, 9);
  sys[offset] = value;
  ASSERT_TRUE(write_sector_data(image, 0, 9, 256, sys));
  image.tracks[0].modified = false;
}

TEST(Trdos, BootFileIsNotAddedWhereItCannotBe) {
  struct Case {
    const char* what;
    std::vector<TrdosFile> files;
    std::size_t offset = 0;  // a system sector byte to change, 0 for none
    std::uint8_t value = 0;
  };
  const Case cases[] = {
      {"no BASIC program", {{"code    ", 'C', 1}}},
      {"only a deleted BASIC program", {{"prog    ", 'B', 1, true}}},
      {"already a boot", {{"prog    ", 'B', 1}, {"boot    ", 'B', 1}}},
      {"empty catalogue", {}},
      {"full catalogue", {{"prog    ", 'B', 1}}, 0xE4, 128},
      {"no free sector", {{"prog    ", 'B', 1}}, 0xE5, 0},
      {"not TR-DOS", {{"prog    ", 'B', 1}}, 0xE7, 0},
      {"first byte not 0", {{"prog    ", 'B', 1}}, 0x00, 1},
      {"first free sector 16", {{"prog    ", 'B', 1}}, 0xE1, 16},
      {"first free track off the disk", {{"prog    ", 'B', 1}}, 0xE2, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DiskImage image = read_trd_ok(trd_with_files(c.files));
    // Either field being set asks for a change: the case that alters byte 0 has offset 0 and is
    // known only by its value.
    if (c.offset != 0 || c.value != 0) set_system_byte(image, c.offset, c.value);
    // The free count has two bytes. With one sector used it is 2543 = 0x09EF, and clearing the low
    // byte alone would leave 0x0900.
    if (c.offset == 0xE5) set_system_byte(image, 0xE6, 0);
    EXPECT_FALSE(add_trdos_boot_file(image));
    // A refusal must leave the whole disk unmarked, with nothing half written.
    for (const DiskTrack& t : image.tracks) EXPECT_FALSE(t.modified);
  }
}

// Gives an empty string when the tool is not in /usr/bin; other directories are not searched.
std::string tool(const char* name) {
  const std::filesystem::path path = std::filesystem::path("/usr/bin") / name;
  return std::filesystem::exists(path) ? path.string() : std::string();
}

TEST(Trdos, Scl2trdAgreesWithOurArchive) {
  const std::string scl2trd = tool("scl2trd");
  if (scl2trd.empty()) PLENA_SKIP_ABSENT() << "scl2trd (fuse-emulator-utils) absent";
  const auto ours = write_scl(read_trd_ok(trd_with_files({{"first   ", 'B', 5}, {"second  ", 'C', 20}})), {});
  ASSERT_TRUE(ours);
  plena::test::TempDir dir;
  const auto scl_path = dir.write("two.scl", *ours);
  const auto trd_path = dir / "two.trd";
  const auto run = plena::test::run_executable(scl2trd, {scl_path.string(), trd_path.string()});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string text = plena::test::read_text(trd_path);
  const std::vector<std::uint8_t> theirs(text.begin(), text.end());

  const DiskImage from_tool = read_trd_ok(theirs);
  const auto from_scl = read_scl(*ours, {});
  ASSERT_TRUE(from_scl);
  for (std::uint8_t id = 1; id <= 8; ++id) EXPECT_EQ(sector(from_tool, 0, id), sector(*from_scl, 0, id)) << int(id);
  const auto sys_tool = sector(from_tool, 0, 9);
  const auto sys_ours = sector(*from_scl, 0, 9);
  // Compares bytes 0xE1 to 0xE6: first free position, disk type, file count and free sectors. The
  // end of the range is exclusive.
  EXPECT_TRUE(std::equal(sys_tool.begin() + 0xE1, sys_tool.begin() + 0xE7, sys_ours.begin() + 0xE1));
  // The two files take 5 + 20 = 25 sectors from logical sector 16 on.
  for (std::uint64_t logical = 16; logical < 16 + 25; ++logical) {
    const auto id = static_cast<std::uint8_t>(logical % 16 + 1);
    EXPECT_EQ(sector(from_tool, logical / 16, id), sector(*from_scl, logical / 16, id)) << logical;
  }
  // Archiving the tool's disk again must give the first archive back, which closes the circle.
  const auto again = write_scl(from_tool, theirs);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *ours);
}

}  // namespace
}  // namespace plena::media
