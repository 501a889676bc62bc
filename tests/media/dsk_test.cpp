/*
 * Builds small .dsk files in memory, reads them into disk images and checks the images against
 * what went in. Several tests decode the raw cells of a track back into sectors, so the layout the
 * reader produced is judged by what can be found on it. The save tests hand write_dsk the image
 * together with the file it came from, then compare bytes or read the result again. Setting
 * modified on a track first makes the writer work from the cells. Error messages are compared
 * letter for letter, so rewording one breaks a test.
 */
#include <gtest/gtest.h>

#include "media/disk_crc.hpp"
#include "media/dsk.hpp"
#include "media/dsk_fixture.hpp"
#include "media/track_writer.hpp"

namespace plena::media {
namespace {

using test::FixtureSector;
using test::FixtureTrack;
using test::make_extended_dsk;
using test::make_standard_dsk;
using test::plain_track;

// Compares geometry, weak-data mark, cells and per-cell flags. The track counts are asserted
// before the loop because b is indexed by a's count; a fatal failure here leaves only this helper,
// and the calling test goes on.
void expect_same_image(const DiskImage& a, const DiskImage& b) {
  EXPECT_EQ(a.sides, b.sides);
  EXPECT_EQ(a.cylinders, b.cylinders);
  EXPECT_EQ(a.weak_data, b.weak_data);
  ASSERT_EQ(a.tracks.size(), b.tracks.size());
  for (std::size_t t = 0; t < a.tracks.size(); ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(a.tracks[t].data, b.tracks[t].data);
    EXPECT_EQ(a.tracks[t].flags, b.tracks[t].flags);
  }
}

FormatError read_error(const std::vector<std::uint8_t>& file, DiskReadOptions options = {}) {
  const auto image = read_dsk(file, options);
  EXPECT_FALSE(image);
  return image ? FormatError{-1, ""} : image.error();
}

// Each file has one fault, put in by patching or cutting a valid one. In the table, code 0 goes
// with files that end too soon or blocks too small for their contents, and code 1 with a
// signature, geometry or track block that is wrong in itself.
TEST(Dsk, HeaderAndTrackListFaults) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    std::int32_t code;
    std::string message;
  };
  // Header byte 0x31 holds the sides and 0x30 the cylinders, as the two geometry messages show.
  // The header takes 256 bytes, so offset 256 is the start of the first track block.
  auto no_sides = make_extended_dsk(1, 1, {plain_track(0, 0, 1)});
  no_sides[0x31] = 0;
  auto many_cylinders = make_extended_dsk(1, 1, {plain_track(0, 0, 1)});
  many_cylinders[0x30] = 86;
  auto bad_signature = make_extended_dsk(1, 1, {plain_track(0, 0, 1)});
  bad_signature[0] = 'X';
  // The third block claims cylinder 3 where cylinder 2 is due, so the fault is reported for track
  // 2, counting from 0.
  auto out_of_order = make_extended_dsk(1, 3, {plain_track(0, 0, 1), plain_track(1, 0, 1), plain_track(3, 0, 1)});
  auto no_track_info = make_extended_dsk(1, 1, {plain_track(0, 0, 1)});
  no_track_info[256] = 'X';
  auto short_block = make_extended_dsk(1, 1, {plain_track(0, 0, 1)});
  // Leaves 200 bytes of the track block, fewer than the 256 its Track-Info takes.
  short_block.resize(256 + 200);
  auto short_info = make_extended_dsk(1, 1, {plain_track(0, 0, 1)});
  short_info[256 + 0x15] = 40;  // 24 + 320 bytes of entries, the file ends first
  // 300 bytes are enough for the 256-byte Track-Info, unlike in short_block, but not for the 344
  // that 40 sector entries reach to.
  short_info.resize(256 + 300);
  // Thirty entries of 8 bytes after the 24-byte start need 264 bytes, just over the 256 that the
  // standard file below declares for each block.
  FixtureTrack thirty = plain_track(0, 0, 30, 0);
  // Copies cut short: inside the sectors of a track, and before tracks the header stores.
  auto cut_sectors = make_extended_dsk(1, 1, {plain_track(0, 0, 1)});
  // The one sector holds 512 bytes, so the cut falls inside its data and the message can name
  // exactly 100 missing bytes.
  cut_sectors.resize(cut_sectors.size() - 100);
  auto cut_tracks = make_extended_dsk(1, 3, {plain_track(0, 0, 1), plain_track(1, 0, 1), plain_track(2, 0, 1)});
  // Keeps the header and one whole block: 256 + 512 = 768 bytes. Tracks 1 and 2 are then missing
  // completely, which is reported as a range and not as a cut sector.
  cut_tracks.resize(256 + 768);
  // Two cylinders by two sides make four tracks, but three are supplied. The standard form has one
  // block size for the whole disk, so the absent track 3 counts as a cut file.
  auto cut_standard = make_standard_dsk(2, 2, {plain_track(0, 0, 1), plain_track(0, 1, 1), plain_track(1, 0, 1)});
  const Case cases[] = {
      {"255 bytes", std::vector<std::uint8_t>(255, 0), 0, "falta la cabecera del disco"},
      {"no signature", bad_signature, 1, "no es un .dsk (falta la firma)"},
      {"0 sides", no_sides, 1, "geometria no valida: 0 caras, 1 cilindros"},
      {"86 cylinders", many_cylinders, 1, "geometria no valida: 1 caras, 86 cilindros"},
      {"out of order", out_of_order, 1, "pista 2: cilindro y cara fuera de orden"},
      {"no Track-Info", no_track_info, 1, "pista 0: falta Track-Info"},
      {"short block", short_block, 0, "pista 0: faltan bytes"},
      {"short sector list", short_info, 0, "pista 0: faltan datos de sectores"},
      {"standard block 256 for 30 sectors", make_standard_dsk(1, 1, {thirty}, 256), 0,
       "pista 0: faltan datos de sectores"},
      {"cut in the sectors", cut_sectors, 0, "pista 0: el archivo esta cortado, faltan 100 bytes de sus sectores"},
      {"cut before stored tracks", cut_tracks, 0, "el archivo esta cortado: faltan las pistas 1 a 2"},
      {"standard cut before its last track", cut_standard, 0, "el archivo esta cortado: falta la pista 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FormatError e = read_error(c.file);
    EXPECT_EQ(e.code, c.code);
    EXPECT_EQ(e.message, c.message);
  }
}

// Bytes 0x32 and 0x33 give the block size shared by the tracks of a standard file. With zero there
// is no room even for the 24 + 8 bytes up to the end of one sector entry, so the first track is
// refused.
TEST(Dsk, StandardBlockSizeZeroIsRefused) {
  auto file = make_standard_dsk(1, 2, {plain_track(0, 0, 1), plain_track(1, 0, 1)});
  file[0x32] = 0;
  file[0x33] = 0;
  const FormatError e = read_error(file);
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(e.message, "pista 0: faltan datos de sectores");
}

// The image takes its cylinder count from the tracks that have a block, not from the count in the
// header. This differs from a cut file, where blocks that should be there are missing and the read
// fails.
TEST(Dsk, StoredTracksSetTheCylinders) {
  // 38 of 40 blocks of a single-sided disk.
  std::vector<FixtureTrack> tracks;
  for (std::uint8_t c = 0; c < 38; ++c) tracks.push_back(plain_track(c, 0, 1));
  auto image = read_dsk(make_extended_dsk(1, 40, tracks), {});
  ASSERT_TRUE(image) << image.error().message;
  EXPECT_EQ(image->cylinders, 38u);
  EXPECT_EQ(image->tracks.size(), 38u);

  // 81 blocks of a double-sided disk of 42 cylinders.
  tracks.clear();
  // Tracks run side 0, side 1, then the next cylinder. Track 80, the last, is cylinder 40 side 0,
  // so half a cylinder still counts as a whole one and the total is 41.
  for (int t = 0; t < 81; ++t) tracks.push_back(plain_track(static_cast<std::uint8_t>(t / 2), t % 2, 1));
  image = read_dsk(make_extended_dsk(2, 42, tracks), {});
  ASSERT_TRUE(image) << image.error().message;
  EXPECT_EQ(image->cylinders, 41u);

  // A block list cut by Offset-Info.
  auto file = make_extended_dsk(1, 3, {plain_track(0, 0, 1), plain_track(1, 0, 1), plain_track(2, 0, 1)});
  const std::string_view offset_info = "Offset-Info\r\n";
  // Table entry 0x34 gives the first block's length in units of 256 bytes. Here it is 3, for 256 +
  // 512 bytes, which puts the second block at 256 + 768 = 1024.
  const std::size_t second = 256 + file[0x34] * 256;
  std::memcpy(file.data() + second, offset_info.data(), offset_info.size());
  // The text now stands where a Track-Info signature is due. It ends the list without an error,
  // while other wrong bytes there give "falta Track-Info", so one cylinder remains of three.
  image = read_dsk(file, {});
  ASSERT_TRUE(image) << image.error().message;
  EXPECT_EQ(image->cylinders, 1u);

  // No block at all.
  image = read_dsk(make_extended_dsk(1, 5, {}), {});
  ASSERT_TRUE(image);
  // With nothing stored the image is still usable: one cylinder with a track of the usual 6250
  // cells, not an empty track list.
  EXPECT_EQ(image->cylinders, 1u);
  EXPECT_EQ(image->tracks.at(0).data.size(), 6250u);
}

TEST(Dsk, UnstoredTrackIsUnformattedAndTheNextBlockIsTheNextTrack) {
  // The middle track takes up no block in the file. The reader must keep its place in the cylinder
  // order, or the block of cylinder 2 would be taken for track 1.
  FixtureTrack unformatted = plain_track(1, 0, 0);
  unformatted.unformatted = true;
  const auto image = read_dsk(make_extended_dsk(1, 3, {plain_track(0, 0, 2), unformatted, plain_track(2, 0, 3)}), {});
  ASSERT_TRUE(image) << image.error().message;
  ASSERT_EQ(image->tracks.size(), 3u);
  EXPECT_EQ(decode_track_sectors(image->tracks[0]).size(), 2u);
  EXPECT_TRUE(decode_track_sectors(image->tracks[1]).empty());
  // Three 512-byte sectors at most fit the shortest revolution.
  EXPECT_EQ(image->tracks[1].data, std::vector<std::uint8_t>(3125, 0));
  const auto third = decode_track_sectors(image->tracks[2]);
  ASSERT_EQ(third.size(), 3u);
  // The block after the gap landed on track 2 and its sector IDs agree with that place.
  EXPECT_EQ(third[0].cylinder, 2);
}

// Checks the estimate of how many cells a track needs and the revolution chosen from it. A
// 512-byte sector costs 628 cells, 54 of them gap3, on top of 56 for the track: nine sectors need
// 56 + 9 × 628 = 5708.
TEST(Dsk, TrackLengthEstimates) {
  struct Case {
    int sectors;
    std::uint32_t need;
    std::size_t cells;
    std::uint64_t gap3;
  };
  // Eleven sectors need 56 + 11 × 628 = 6964. Giving up all their gap3, 11 × 54 = 594 cells, still
  // leaves 6370, more than 6250, so the gap is not squeezed and the track moves to the longer
  // revolution of 10416 cells.
  const Case cases[] = {{9, 5708, 6250, 54}, {10, 6250, 6250, 45}, {11, 6964, 10416, 54}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sectors);
    const auto file = make_extended_dsk(1, 1, {plain_track(0, 0, c.sectors)});
    std::uint32_t cylinders = 1;
    // The call reports the longest estimate through this variable; it starts at 0 for each file so
    // that no earlier value can pass for the result.
    std::uint32_t longest = 0;
    const auto list = read_dsk_track_list(file, true, 1, cylinders, longest, {});
    ASSERT_TRUE(list);
    EXPECT_EQ(longest, c.need);
    // Ten sectors estimate 56 + 10 × 628 = 6336 cells and fit with gap3 (540 + 6250 − 6336) / 10.
    EXPECT_EQ(list->at(0).gap3_override.has_value(), c.sectors == 10);
    const auto image = read_dsk(file, {});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->tracks[0].data.size(), c.cells);
    const auto sectors = decode_track_sectors(image->tracks[0]);
    ASSERT_EQ(sectors.size(), static_cast<std::size_t>(c.sectors));
    EXPECT_EQ(sectors[0].gap_length, c.gap3);
    // A squeezed gap3 must not let one sector overwrite the end of the one before, which would
    // show up as a CRC error.
    for (const auto& s : sectors) EXPECT_FALSE(s.data_crc_error);
  }
  // Index marks cost 96 cells more.
  const auto file = make_extended_dsk(1, 1, {plain_track(0, 0, 9)});
  std::uint32_t cylinders = 1;
  std::uint32_t longest = 0;
  // The first option adds the index marks. 5708 + 96 = 5804 cells still fit a revolution of 6250.
  ASSERT_TRUE(read_dsk_track_list(file, true, 1, cylinders, longest, {true, false}));
  EXPECT_EQ(longest, 5708u + 96);
}

TEST(Dsk, NewFormattedDisksRoundTrip) {
  NewDiskFormat spectrum;
  spectrum.boot_data = {0x00, 0x00, 0x28, 0x09, 0x02, 0x01, 0x03, 0x02, 0x2A, 0x52};
  NewDiskFormat cpc;
  cpc.first_sector = 0xC1;
  for (const NewDiskFormat& f : {spectrum, cpc}) {
    SCOPED_TRACE(int(f.first_sector));
    const auto file = new_formatted_disk(f);
    ASSERT_TRUE(file) << file.error().message;
    // The size is the 256-byte header and 40 blocks of 4864 bytes, each made of 256 + 9 × 512: 256
    // + 40 × 4864 = 194816. The table entries at 0x34 hold 4864 / 256 = 19.
    ASSERT_EQ(file->size(), 194816u);
    EXPECT_EQ((*file)[0x34], 4864 / 256);
    EXPECT_EQ((*file)[0x34 + 39], 4864 / 256);
    const auto image = read_dsk(*file, {});
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ(image->cylinders, 40u);
    const auto first = find_sector_data(*image, 0, f.first_sector, 512);
    ASSERT_TRUE(first);
    // Boot data overlays only the start of the first sector. Its ten bytes fill offsets 0 to 9,
    // and offset 10 must already be the 0xE5 filler; without boot data the filler starts at offset
    // 0.
    EXPECT_EQ((*first)[0], f.boot_data.empty() ? 0xE5 : 0x00);
    EXPECT_EQ((*first)[9], f.boot_data.empty() ? 0xE5 : 0x52);
    EXPECT_EQ((*first)[10], 0xE5);
    // No track has been marked as modified, so the save must give back the original file to the
    // byte.
    const auto saved = write_dsk(*image, *file);
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, *file);
    // With every track decoded afresh the sectors come back the same.
    DiskImage touched = *image;
    for (auto& t : touched.tracks) t.modified = true;
    const auto rewritten = write_dsk(touched, *file);
    ASSERT_TRUE(rewritten);
    const auto again = read_dsk(*rewritten, {});
    ASSERT_TRUE(again);
    for (std::uint8_t id = f.first_sector; id < f.first_sector + 9; ++id) {
      EXPECT_TRUE(std::ranges::equal(*find_sector_data(*again, 7, id, 512), *find_sector_data(*image, 7, id, 512)));
    }
  }
  // Each format breaks one limit. Nine sectors numbered from 250 would need IDs up to 258, which
  // do not fit a byte; 0 sides and 86 cylinders fall outside the geometry the reader accepts as
  // well.
  for (const auto& bad : {NewDiskFormat{1, 40, 30}, NewDiskFormat{1, 40, 9, 1, 9}, NewDiskFormat{1, 40, 9, 250},
                          NewDiskFormat{0, 40}, NewDiskFormat{1, 86}}) {
    const auto file = new_formatted_disk(bad);
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().code, 2);
    EXPECT_EQ(file.error().message, "formato de disco nuevo no valido");
  }
}

// A standard file is always saved in the extended form, which stores a length for each sector.
// Apart from the header and those lengths the track blocks must stay as they were.
TEST(Dsk, StandardFileSavesAsExtendedWithActualLengths) {
  const auto file = make_standard_dsk(
      2, 2, {plain_track(0, 0, 9), plain_track(0, 1, 9), plain_track(1, 0, 4, 3), plain_track(1, 1, 9)});
  const auto image = read_dsk(file, {});
  ASSERT_TRUE(image) << image.error().message;
  const auto saved = write_dsk(*image, file);
  ASSERT_TRUE(saved);
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(saved->data()), 8), "EXTENDED");
  // Track 2 has only 4 × 1024 bytes of data, so 256 + 4096 = 4352 would be enough for it. Its
  // block keeps the standard file's common size of 4864 all the same, which is why four equal
  // blocks are expected.
  const std::size_t block = 256 + 9 * 512;
  ASSERT_EQ(saved->size(), 256 + 4 * block);
  for (int t = 0; t < 4; ++t) EXPECT_EQ((*saved)[0x34 + t], block / 256);
  // Track 2 holds four 1024-byte sectors; its entries now carry 1024.
  const std::size_t entry = 256 + 2 * block + 0x18;
  EXPECT_EQ((*saved)[entry + 6], 0x00);
  EXPECT_EQ((*saved)[entry + 7], 0x04);
  // The blocks are the stored ones but for the lengths.
  std::vector<std::uint8_t> expected(file.begin() + 256, file.end());
  std::vector<std::uint8_t> got(saved->begin() + 256, saved->end());
  for (int t = 0; t < 4; ++t)
    for (int s = 0; s < 9; ++s) {
      const std::size_t at = t * block + 0x18 + s * 8 + 6;
      // Takes the saved lengths over into the expected bytes, so the comparison below ignores only
      // bytes 6 and 7 of the entries. On track 2 this also passes over entries 4 to 8, which hold
      // no sector.
      expected[at] = got[at];
      expected[at + 1] = got[at + 1];
    }
  EXPECT_EQ(got, expected);
  const auto back = read_dsk(*saved, {});
  ASSERT_TRUE(back);
  expect_same_image(*image, *back);
}

TEST(Dsk, SizeCodeSixIsOnlyForTheExtendedForm) {
  FixtureTrack t = plain_track(0, 0, 1, 2);
  // Only the size code changes; the sector keeps its 512 bytes of data. Code 6 stands for 128 << 6
  // = 8192 bytes, which the standard form would have to assume, while the extended form carries
  // the stored length.
  t.sectors[0].n = 6;
  const FormatError e = read_error(make_standard_dsk(1, 1, {t}, 512 + 256));
  EXPECT_EQ(e.code, 2);
  EXPECT_EQ(e.message, "pista 0, sector 0: tamano no valido en un .dsk normal");
  EXPECT_TRUE(read_dsk(make_extended_dsk(1, 1, {t}), {}));
}

TEST(Dsk, StatusBytesBecomeCrcErrorsAndDeletedMarks) {
  struct Case {
    std::uint8_t st1, st2;
    bool id_crc, data_crc, deleted;
  };
  // 0x20 in st1 alone means a bad ID, and together with 0x20 in st2 it means bad data instead. In
  // st2, 0x40 marks a deleted sector, while 0x20 without its partner in st1 is no error at all.
  const Case cases[] = {{0x20, 0x00, true, false, false},
                        {0x20, 0x20, false, true, false},
                        {0x00, 0x40, false, false, true},
                        {0x00, 0x20, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.st1) << " " << int(c.st2));
    FixtureTrack t = plain_track(0, 0, 2);
    t.sectors[0].st1 = c.st1;
    t.sectors[0].st2 = c.st2;
    const auto file = make_extended_dsk(1, 1, {t});
    const auto image = read_dsk(file, {});
    ASSERT_TRUE(image);
    const auto sectors = decode_track_sectors(image->tracks[0]);
    ASSERT_EQ(sectors.size(), 2u);
    EXPECT_EQ(sectors[0].id_crc_error, c.id_crc);
    EXPECT_EQ(sectors[0].data_crc_error, c.data_crc);
    EXPECT_EQ(sectors[0].deleted, c.deleted);
    // The faults belong to the first sector and must not spread to its neighbour.
    EXPECT_FALSE(sectors[1].id_crc_error || sectors[1].data_crc_error || sectors[1].deleted);
    // Saved from the decoded track the status bytes come back.
    DiskImage touched = *image;
    touched.tracks[0].modified = true;
    const auto saved = write_dsk(touched, file);
    ASSERT_TRUE(saved);
    // The expected bytes come from the decoded faults, not from the input. For the last case, 0x00
    // and 0x20, nothing was wrong with the sector, so both bytes are saved as 0.
    EXPECT_EQ((*saved)[256 + 0x18 + 4], c.id_crc || c.data_crc ? 0x20 : 0x00);
    EXPECT_EQ((*saved)[256 + 0x18 + 5], (c.data_crc ? 0x20 : 0) | (c.deleted ? 0x40 : 0));
  }
}

// A size-2 sector stored with 1024 bytes is read as two copies of 512. Where the copies differ the
// cells become weak, and saving has to write two copies that give the same weak cells again.
TEST(Dsk, RepeatedCopiesBecomeWeakCellsAndSaveAsAnInvertedCopy) {
  FixtureTrack t = plain_track(0, 0, 2);
  std::vector<std::uint8_t>& data = t.sectors[0].data;
  const std::vector<std::uint8_t> first(data);
  data.insert(data.end(), first.begin(), first.end());
  // Changes every fourth byte from 100 to 120 in the second copy. The weak range runs from the
  // first difference to the last, so the equal bytes between them, such as 101, are weak as well.
  for (int i = 100; i <= 120; i += 4) data[512 + i] ^= 0x5A;
  data[512 + 120] ^= 0x01;
  const auto file = make_extended_dsk(1, 1, {t});
  const auto image = read_dsk(file, {});
  ASSERT_TRUE(image);
  EXPECT_TRUE(image->weak_data);
  const auto sectors = decode_track_sectors(image->tracks[0]);
  ASSERT_TRUE(sectors[0].has_weak);
  EXPECT_EQ(sectors[0].first_weak, 100u);
  EXPECT_EQ(sectors[0].last_weak, 120u);
  EXPECT_FALSE(sectors[1].has_weak);
  for (std::uint64_t j = 0; j < 512; ++j) {
    const bool weak = (image->tracks[0].flags[sectors[0].data_offset + j] & cell_weak) != 0;
    EXPECT_EQ(weak, j >= 100 && j <= 120) << j;
  }

  DiskImage touched = *image;
  touched.tracks[0].modified = true;
  const auto saved = write_dsk(touched, file);
  ASSERT_TRUE(saved);
  const std::uint8_t* entry = saved->data() + 256 + 0x18;
  EXPECT_EQ(entry[6] | entry[7] << 8, 1024);
  // The data follow the 256-byte header and the 256-byte Track-Info. The second copy starts 512
  // bytes later.
  const std::uint8_t* stored = saved->data() + 512;
  for (int j = 0; j < 512; ++j) {
    // Inside the weak range the second copy is the complement of the first, so each byte there
    // differs and the next read finds 100 and 120 as the ends again. Outside it the copies must be
    // equal, or the range would grow.
    EXPECT_EQ(stored[512 + j], j >= 100 && j <= 120 ? static_cast<std::uint8_t>(~first[j]) : first[j]) << j;
  }
  const auto back = read_dsk(*saved, {});
  ASSERT_TRUE(back);
  expect_same_image(*image, *back);
}

// Two bytes beyond the 512 of the size code are not a second copy; they take the place of the CRC
// on the track. The sector is then good or bad by those bytes, whatever its status says.
TEST(Dsk, ExtraBytesAfterASectorReplaceItsCrc) {
  FixtureTrack t = plain_track(0, 0, 1);
  std::vector<std::uint8_t>& data = t.sectors[0].data;
  // The CRC covers the data mark 0xFB as well as the data, starting from the state after the sync
  // bytes, and is stored high byte first.
  std::uint16_t crc = crc16_update(crc16_after_mfm_sync, std::uint8_t{0xFB});
  crc = crc16_update(crc, data);
  data.push_back(static_cast<std::uint8_t>(crc >> 8));
  data.push_back(static_cast<std::uint8_t>(crc));
  t.sectors[0].st1 = 0x20;
  t.sectors[0].st2 = 0x20;  // the status says bad; the stored CRC says good
  auto image = read_dsk(make_extended_dsk(1, 1, {t}), {});
  ASSERT_TRUE(image);
  auto sectors = decode_track_sectors(image->tracks[0]);
  EXPECT_FALSE(sectors[0].data_crc_error);

  // The opposite case: the status is clean but the low CRC byte is wrong, so the sector must
  // decode as bad.
  data[513] ^= 0xFF;
  t.sectors[0].st1 = t.sectors[0].st2 = 0;
  image = read_dsk(make_extended_dsk(1, 1, {t}), {});
  ASSERT_TRUE(image);
  sectors = decode_track_sectors(image->tracks[0]);
  EXPECT_TRUE(sectors[0].data_crc_error);
}

// A sector of size code 0 has 128 bytes of data, and 65535 is the largest length its 16-bit entry
// can state. The rest runs round the 3125-cell track many times, each lap overwriting the one
// before.
TEST(Dsk, ExtraBytesLongerThanTheTrackWrapRoundIt) {
  FixtureTrack t = plain_track(0, 0, 1, 0);
  t.fm = true;
  t.sectors[0].data.resize(65535);
  // A period of 251 does not divide 3125, so successive laps leave different values on a cell and
  // the last writer can be told apart.
  for (std::size_t j = 128; j < 65535; ++j) t.sectors[0].data[j] = static_cast<std::uint8_t>(j % 251);
  const auto image = read_dsk(make_extended_dsk(1, 1, {t}), {});
  ASSERT_TRUE(image) << image.error().message;
  const DiskTrack& track = image->tracks[0];
  ASSERT_EQ(track.data.size(), 3125u);
  // Cell 0 ends up with the last extra byte that wrapped onto it.
  const std::uint64_t data_offset = 26 + 6 + 7 + 11 + 6 + 1;  // gap1, ID with sync, gap2, data sync and mark
  // Finds the last extra byte that lands on cell 0. The data start at cell 57, so 57 + 128 + j
  // must be a multiple of 3125; the highest within reach is 62500, giving j = 62315 and the value
  // 62443 % 251 = 195.
  std::uint64_t last_j = 0;
  for (std::uint64_t j = 0; j < 65535 - 128; ++j)
    if ((data_offset + 128 + j) % 3125 == 0) last_j = j;
  EXPECT_EQ(track.data[0], (128 + last_j) % 251);
}

// The second read option turns on the recognition of special track layouts. The cases below are
// told apart through layout_kind, where 0 is an ordinary track.
TEST(Dsk, SpecialLayouts) {
  // A lone size-6 sector of 6250 stored bytes needs a 6500-cell track; the others stay 6250.
  FixtureTrack long_track = plain_track(1, 0, 1, 6);
  long_track.sectors[0].data.resize(6250);
  const auto file = make_extended_dsk(1, 2, {plain_track(0, 0, 9), long_track});
  auto image = read_dsk(file, {false, true});
  ASSERT_TRUE(image) << image.error().message;
  EXPECT_EQ(image->tracks[0].data.size(), 6250u);
  EXPECT_EQ(image->tracks[1].data.size(), 6500u);
  const auto sectors = decode_track_sectors(image->tracks[1]);
  ASSERT_EQ(sectors.size(), 1u);
  EXPECT_EQ(sectors[0].size_code, 6);
  // The data field is cut at the end of the track, not at the 8192 bytes that size code 6 stands
  // for.
  EXPECT_EQ(sectors[0].data_length, 6500u - sectors[0].data_offset);
  // Without the option only a recognised long track keeps the slower revolution: the
  // track, estimated at 6358 cells, is laid in 6250 and its sector cut short.
  image = read_dsk(file, {});
  ASSERT_TRUE(image);
  EXPECT_EQ(image->tracks[1].data.size(), 6250u);
  EXPECT_TRUE(decode_track_sectors(image->tracks[1]).at(0).data_crc_error);

  // C = H = R = N counting up from 0 with 128-byte fields.
  FixtureTrack counting{0, 0, false, {}};
  // Size codes 0 to 4 would mean 128 to 2048 bytes, yet each sector stores only 128. That mismatch
  // together with the counting IDs makes up the layout being recognised.
  for (std::uint8_t i = 0; i < 5; ++i)
    counting.sectors.push_back(FixtureSector{i, i, i, i, 0, 0, std::vector<std::uint8_t>(128, i)});
  std::uint32_t cylinders = 1;
  std::uint32_t longest = 0;
  auto list = read_dsk_track_list(make_extended_dsk(1, 1, {counting}), true, 1, cylinders, longest, {false, true});
  ASSERT_TRUE(list);
  EXPECT_EQ(list->at(0).layout_kind, 3);
  EXPECT_EQ(longest, 6250u);

  // Track 38 with sizes 2, 1, 2, 1.
  std::vector<FixtureTrack> tracks;
  for (std::uint8_t c = 0; c < 38; ++c) tracks.push_back(plain_track(c, 0, 1));
  FixtureTrack t38{38, 0, false, {}};
  // The size code alternates, so the sectors hold 512, 256, 512 and 256 bytes.
  for (std::uint8_t i = 0; i < 4; ++i) {
    const std::uint8_t n = i % 2 == 0 ? 2 : 1;
    t38.sectors.push_back(FixtureSector{38, 0, static_cast<std::uint8_t>(i + 1), n, 0, 0,
                                        std::vector<std::uint8_t>(std::size_t{128} << n, i)});
  }
  tracks.push_back(t38);
  cylinders = 39;
  list = read_dsk_track_list(make_extended_dsk(1, 39, tracks), true, 1, cylinders, longest, {false, true});
  ASSERT_TRUE(list);
  EXPECT_EQ(list->at(38).layout_kind, 4);
  // The ordinary track next to it keeps kind 0, so the recognition is made track by track.
  EXPECT_EQ(list->at(37).layout_kind, 0);

  // A size-6 sector followed by size-2 sectors.
  FixtureTrack kind2 = plain_track(0, 0, 3);
  // Only the ID of the first sector changes; its stored data stay at 512 bytes.
  kind2.sectors[0].n = 6;
  list = read_dsk_track_list(make_extended_dsk(1, 1, {kind2}), true, 1, cylinders, longest, {false, true});
  ASSERT_TRUE(list);
  EXPECT_EQ(list->at(0).layout_kind, 2);
  image = read_dsk(make_extended_dsk(1, 1, {kind2}), {false, true});
  ASSERT_TRUE(image);
  // The long sector's data runs over the IDs that follow it, as on the original disks.
  const auto k2 = decode_track_sectors(image->tracks[0]);
  ASSERT_EQ(k2.size(), 1u);
  EXPECT_TRUE(k2[0].data_crc_error);
  const DiskTrack& k2_track = image->tracks[0];
  bool second_id = false;
  // Looks for the second sector's ID in the raw cells, because the decoder has taken it as data of
  // the first. After the mark 0xFE come cylinder, head, sector and size code, so offsets 3 and 4
  // must both be 2.
  for (std::size_t i = 0; i + 4 < k2_track.data.size(); ++i)
    second_id |= k2_track.data[i] == 0xFE && k2_track.data[i + 3] == 2 && k2_track.data[i + 4] == 2;
  EXPECT_TRUE(second_id);
}

TEST(Dsk, WriterRefusals) {
  DiskImage three_sides(3, 1, 100);
  EXPECT_EQ(write_dsk(three_sides, {}).error().message, "geometria no valida para un .dsk");
  DiskImage broken(1, 2, 100);
  // One side and two cylinders call for two tracks; with one removed, the track list no longer
  // agrees with the geometry.
  broken.tracks.pop_back();
  EXPECT_EQ(write_dsk(broken, {}).error().code, 2);

  // 256 sector IDs on one track.
  DiskImage crowded(1, 1, 12500);
  // All the gaps are zero, so that 256 ID fields fit in 12500 cells. The sector count of a track
  // block is a single byte, at 0x15, and 256 is the first number it cannot hold.
  TrackWriter w(crowded.tracks[0], TrackLayout{0x4E, 0, 0, true, 0, 0, 0, 0});
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(w.write_id_field(0, 0, static_cast<std::uint8_t>(i), 0, false));
  ASSERT_EQ(decode_track_sectors(crowded.tracks[0]).size(), 256u);
  const auto e = write_dsk(crowded, {});
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().code, 2);
  EXPECT_EQ(e.error().message, "pista 0: demasiados sectores");

  // Sectors without data are saved with the missing-mark bits and no bytes.
  DiskImage ids(1, 1, 6250);
  TrackWriter iw(ids.tracks[0], mfm_layout);
  ASSERT_TRUE(iw.write_id_field(0, 0, 1, 2, false));
  ASSERT_TRUE(iw.write_id_field(0, 0, 2, 2, false));
  const auto saved = write_dsk(ids, {});
  ASSERT_TRUE(saved);
  // The file is only the header and one Track-Info, 256 + 256 bytes, as neither sector brings any
  // data.
  ASSERT_EQ(saved->size(), 512u);
  EXPECT_EQ((*saved)[256 + 0x18 + 4], 0x01);
  EXPECT_EQ((*saved)[256 + 0x18 + 5], 0x01);
  EXPECT_EQ((*saved)[256 + 0x18 + 6], 0);

  // A track of a 32 KiB sector with a weak copy does not fit a block.
  DiskImage big(1, 1, 70000);
  TrackWriter bw(big.tracks[0], mfm_layout);
  // Size code 8 means 128 << 8 = 32768 bytes.
  ASSERT_TRUE(bw.write_id_field(0, 0, 1, 8, false));
  const DataFieldResult r = bw.write_data_field({}, 32768, false, 0, 0);
  ASSERT_TRUE(r.written);
  // One weak cell makes the writer store two copies: 2 × 32768 + 256 = 65792 bytes. A block length
  // is one byte in units of 256, at most 65280, so the track cannot be stored.
  big.tracks[0].flags[r.data_offset + 5] |= cell_weak;
  const auto too_long = write_dsk(big, {});
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error().message, "pista 0: demasiado larga para un .dsk");
}

}  // namespace
}  // namespace plena::media
