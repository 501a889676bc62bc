/*
 * Checks the track level of a disk: the CRC, the writer that lays fields on a track, the decoder
 * that finds sectors again, and the lookups by track, id and length built on it. A track is two
 * parallel arrays of the same length, data and flags. Most tests write with TrackWriter or
 * build_disk_image and compare what decode_track_sectors returns, so writer and decoder are tested
 * against each other, with offsets worked out by hand as an outside check.
 */
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

#include "media/disk_crc.hpp"
#include "media/disk_image.hpp"
#include "media/track_writer.hpp"

namespace plena::media {
namespace {

// Filler 0x4E, 12 sync bytes of 0x00, MFM; then 10 cells before the first sector, 22 between ID
// and data, and 60 after the data. The offsets in TrdosGeometryTrackDecodes depend on these
// numbers.
constexpr TrackLayout trdos_layout{0x4E, 0x00, 12, true, 0, 10, 22, 60};

DiskTrack blank_track(std::uint64_t length) {
  DiskTrack track;
  track.data.assign(length, 0);
  // The decoder finds nothing unless flags is as long as data.
  track.flags.assign(length, 0);
  return track;
}

std::vector<std::uint8_t> counting(std::size_t n, std::uint8_t start = 0) {
  std::vector<std::uint8_t> v(n);
  // Values wrap after 255, so counting(512) holds the same 256 bytes twice.
  std::iota(v.begin(), v.end(), start);
  return v;
}

TEST(DiskCrc, KnownValues) {
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(crc16_update(crc16_preset, abc), 0x514A);
  const std::array<std::uint16_t, 3> after_sync = {0x443B, 0x968B, 0xCDB4};
  std::uint16_t crc = crc16_preset;
  for (std::uint16_t expected : after_sync) {
    // A bare 0xA1 would be an int; the explicit type selects the form that takes one byte.
    crc = crc16_update(crc, std::uint8_t{0xA1});
    EXPECT_EQ(crc, expected);
  }
  // The constant is the preset run over the three 0xA1 marks that open an MFM field, so a CRC can
  // start from it without feeding them in.
  EXPECT_EQ(crc, crc16_after_mfm_sync);
}

TEST(DiskImage, TrdosGeometryTrackDecodes) {
  // Sixteen sectors from id 1, size code 1 (256 bytes), interleave 2.
  SectorGeometry g{16, 1, 1, 2, trdos_layout, false, 0};
  std::vector<std::uint8_t> dump(16 * 256);
  // The dump is in id order, so sector s is filled with s - 1 wherever the interleave puts it on
  // the track.
  for (std::size_t i = 0; i < dump.size(); ++i) dump[i] = static_cast<std::uint8_t>(i / 256);
  const DiskImage image = build_disk_image(1, 1, dump, g);
  ASSERT_EQ(image.tracks.size(), 1u);
  ASSERT_EQ(image.tracks[0].data.size(), 6250u);
  EXPECT_FALSE(image.tracks[0].modified);
  const auto sectors = decode_track_sectors(image.tracks[0]);
  const std::array<std::uint8_t, 16> order = {1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 8, 16};
  ASSERT_EQ(sectors.size(), 16u);
  for (std::size_t k = 0; k < 16; ++k) {
    const DecodedSector& s = sectors[k];
    SCOPED_TRACE(k);
    EXPECT_EQ(s.sector, order[k]);
    EXPECT_EQ(s.size_code, 1);
    EXPECT_TRUE(s.id_mfm);
    EXPECT_FALSE(s.id_crc_error);
    EXPECT_TRUE(s.has_data);
    EXPECT_FALSE(s.data_crc_error);
    EXPECT_FALSE(s.deleted);
    // ID sync 12 + marks 3 + ID 7 + gap2 22 + data sync 12 + marks 3 + mark 1 = 60.
    EXPECT_EQ(s.data_offset, 10 + 378 * k + 60);
    EXPECT_EQ(s.data_length, 256u);
    // The gap is counted over the run of filler. Sector 16 is last on the track, so its 60 cells
    // run on into the 192 left at the end, which makes 252.
    EXPECT_EQ(s.gap_length, s.sector == 16 ? 252u : 60u);
    EXPECT_EQ(image.tracks[0].data[s.data_offset], s.sector - 1);
  }
  // Each sector takes 60 + 256 + 2 of CRC + 60 = 378 cells, so the sixteenth ends at 10 + 16 * 378
  // = 6058.
  for (std::size_t cell = 6058; cell < 6250; ++cell) EXPECT_EQ(image.tracks[0].data[cell], 0x4E);
}

TEST(DiskImage, FlagsOfAnotherLengthDecodeToNothing) {
  SectorGeometry g{9, 1, 2, 1, mfm_layout, true, 0xE5};
  DiskImage image = build_disk_image(1, 1, {}, g);
  ASSERT_EQ(decode_track_sectors(image.tracks[0]).size(), 9u);
  image.tracks[0].flags.pop_back();
  EXPECT_TRUE(decode_track_sectors(image.tracks[0]).empty());
  EXPECT_TRUE(decode_track_sectors(DiskTrack{}).empty());
}

TEST(DiskImage, CrcErrorsAndDataMarks) {
  struct Case {
    bool mfm;
    bool bad_id;
    std::uint8_t crc_xor;
    std::uint8_t mark;
  };
  const Case cases[] = {{true, true, 0, 0xFB},   {true, false, 1, 0xFB}, {false, true, 0, 0xFB},
                        {false, false, 1, 0xFB}, {true, false, 0, 0xF8}, {true, false, 0, 0xF9},
                        {true, false, 0, 0xFA},  {false, false, 0, 0xF8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mfm << " " << c.bad_id << " " << int(c.crc_xor) << " " << int(c.mark));
    DiskTrack track = blank_track(1000);
    TrackWriter w(track, c.mfm ? mfm_layout : fm_layout);
    ASSERT_TRUE(w.write_id_field(3, 1, 7, 0, c.bad_id));
    // crc_xor other than 0 spoils the stored CRC. The last argument, 0, leaves the gap to the
    // layout: 54 cells in MFM and 27 in FM, as checked below.
    const DataFieldResult r = w.write_data_field(counting(128), 128, c.mark == 0xF8, c.crc_xor, 0);
    ASSERT_TRUE(r.written);
    ASSERT_TRUE(r.gap_written);
    // Marks other than F8 and FB are written by hand and the CRC made to match.
    if (c.mark != 0xF8 && c.mark != 0xFB) {
      // The mark is the cell just before the data and is part of the CRC, so changing it alone
      // would show up as a data error. rewrite_sector computes the CRC again over the new mark.
      track.data[r.data_offset - 1] = c.mark;
      DecodedSector s = decode_track_sectors(track).at(0);
      ASSERT_TRUE(track.rewrite_sector(s, counting(128)));
    }
    const auto sectors = decode_track_sectors(track);
    ASSERT_EQ(sectors.size(), 1u);
    const DecodedSector& s = sectors[0];
    EXPECT_EQ(s.cylinder, 3);
    EXPECT_EQ(s.head, 1);
    EXPECT_EQ(s.sector, 7);
    EXPECT_EQ(s.id_mfm, c.mfm);
    EXPECT_EQ(s.id_crc_error, c.bad_id);
    EXPECT_TRUE(s.has_data);
    EXPECT_EQ(s.data_crc_error, c.crc_xor != 0);
    // F8 alone means deleted; F9 and FA decode as ordinary data.
    EXPECT_EQ(s.deleted, c.mark == 0xF8);
    EXPECT_EQ(s.data_offset, r.data_offset);
    EXPECT_EQ(s.gap_length, c.mfm ? 54u : 27u);
  }
}

TEST(DiskImage, IdWithoutDataDoesNotHideTheNextId) {
  DiskTrack track = blank_track(1000);
  TrackWriter w(track, mfm_layout);
  ASSERT_TRUE(w.write_id_field(0, 0, 1, 0, false));
  ASSERT_TRUE(w.write_id_field(0, 0, 2, 0, false));
  ASSERT_TRUE(w.write_data_field(counting(128), 128, false, 0, 0).written);
  const auto sectors = decode_track_sectors(track);
  // The search for a data field has to stop at the next ID. Otherwise sector 1 would take sector
  // 2's data.
  ASSERT_EQ(sectors.size(), 2u);
  EXPECT_EQ(sectors[0].sector, 1);
  EXPECT_FALSE(sectors[0].has_data);
  EXPECT_EQ(sectors[0].data_length, 0u);
  EXPECT_EQ(sectors[1].sector, 2);
  EXPECT_TRUE(sectors[1].has_data);
  EXPECT_FALSE(sectors[1].data_crc_error);
}

TEST(DiskImage, DataFieldCutByTheTrackEnd) {
  DiskTrack track = blank_track(300);
  TrackWriter w(track, mfm_layout);
  // Size code 2 promises 512 bytes, more than the whole 300-cell track.
  ASSERT_TRUE(w.write_id_field(0, 0, 1, 2, false));
  ASSERT_TRUE(w.write_data_mark(false));
  const std::uint64_t after_mark = w.position();
  const auto sectors = decode_track_sectors(track);
  ASSERT_EQ(sectors.size(), 1u);
  EXPECT_TRUE(sectors[0].has_data);
  EXPECT_EQ(sectors[0].data_offset, after_mark);
  // The length is what remains on the track, not what the ID promises. The CRC cannot be there, so
  // it counts as wrong, and a rewrite of 512 bytes is refused.
  EXPECT_EQ(sectors[0].data_length, 300 - after_mark);
  EXPECT_TRUE(sectors[0].data_crc_error);
  EXPECT_EQ(sectors[0].gap_length, 0u);
  EXPECT_FALSE(track.rewrite_sector(sectors[0], counting(512)));
}

TEST(DiskImage, WriterLeavesOutFieldsThatDoNotFit) {
  DiskTrack short_track = blank_track(96);
  TrackWriter index_writer(short_track, mfm_layout);
  // Ending exactly at the end of the track already counts as not fitting, and a refused mark
  // leaves the position where it was.
  EXPECT_FALSE(index_writer.write_index_mark());  // gap4a 80 + sync 12 + marks 3 + 1 = 96 cells
  EXPECT_EQ(index_writer.position(), 0u);

  DiskTrack track = blank_track(100);
  TrackWriter w(track, mfm_layout, 60);
  // The ID field fits, its gap does not: written, reported false.
  EXPECT_FALSE(w.write_id_field(0, 0, 1, 0, false));
  // Sync 12, marks 3 and ID 7 make 22 cells. The position stops after the ID, not after the
  // missing gap.
  EXPECT_EQ(w.position(), 60u + 22);
  const DataFieldResult r = w.write_data_field({}, 128, false, 0, 0);
  // 18 cells are left, too few for 128 bytes. Nothing is written, so the ID before it still
  // decodes with a good CRC and no data.
  EXPECT_FALSE(r.written);
  EXPECT_EQ(w.position(), 82u);
  const auto sectors = decode_track_sectors(track);
  ASSERT_EQ(sectors.size(), 1u);
  EXPECT_FALSE(sectors[0].id_crc_error);
  EXPECT_FALSE(sectors[0].has_data);
}

TEST(DiskImage, RewriteSectorPadsWithZeroAndFixesTheCrc) {
  SectorGeometry g{4, 1, 1, 1, mfm_layout, false, 0xE5};
  DiskImage image = build_disk_image(1, 1, {}, g);
  const std::vector<std::uint8_t> bytes = {1, 2, 3};
  ASSERT_TRUE(write_sector_data(image, 0, 3, 256, bytes));
  EXPECT_TRUE(image.tracks[0].modified);
  const auto data = find_sector_data(image, 0, 3, 256);
  ASSERT_TRUE(data);
  EXPECT_EQ((*data)[0], 1);
  EXPECT_EQ((*data)[2], 3);
  EXPECT_EQ((*data)[3], 0);
  EXPECT_EQ((*data)[255], 0);
  for (const DecodedSector& s : decode_track_sectors(image.tracks[0])) EXPECT_FALSE(s.data_crc_error);
  // The neighbour keeps 0xE5, the fill value build_disk_image uses where the dump has no bytes.
  EXPECT_EQ((*find_sector_data(image, 0, 2, 256))[0], 0xE5);
}

TEST(DiskImage, SectorLookupNeedsTheExactLengthAndTakesTheFirstCopy) {
  SectorGeometry g{2, 5, 1, 1, mfm_layout, false, 0};
  std::vector<std::uint8_t> dump(512);
  dump[0] = 0xAA;
  dump[256] = 0xBB;
  DiskImage image = build_disk_image(1, 1, dump, g);
  // Sector 5 exists but is 256 bytes long. Asking for 512 must fail, for reading and writing
  // alike, as do a track or an id that is not there.
  EXPECT_FALSE(find_sector_data(image, 0, 5, 512));
  EXPECT_FALSE(find_sector_data(image, 1, 5, 256));
  EXPECT_FALSE(find_sector_data(image, 0, 7, 256));
  EXPECT_FALSE(write_sector_data(image, 0, 5, 512, dump));
  // Make the second sector carry id 5 as well.
  auto sectors = decode_track_sectors(image.tracks[0]);
  DiskTrack& track = image.tracks[0];
  // Walks back from the second sector's data to its ID mark, 0xFE, whose third byte after it is
  // the sector id 6.
  std::uint64_t id_at = sectors[1].data_offset;
  while (!(track.data[id_at] == 0xFE && track.data[id_at + 3] == 6)) --id_at;
  track.data[id_at + 3] = 5;
  sectors = decode_track_sectors(track);
  // The ID's CRC was not brought up to date, yet the decoder still lists the sector, so the lookup
  // has two with id 5 and must take the earlier.
  EXPECT_EQ(sectors[1].sector, 5);
  EXPECT_EQ((*find_sector_data(image, 0, 5, 256))[0], 0xAA);
}

TEST(DiskImage, ConstructorMakesUnformattedTracks) {
  const DiskImage image(2, 3, 100);
  // One track per pair of the first two arguments, 2 * 3; all-zero cells hold no marks to decode.
  ASSERT_EQ(image.tracks.size(), 6u);
  for (const DiskTrack& t : image.tracks) {
    EXPECT_EQ(t.data, std::vector<std::uint8_t>(100, 0));
    EXPECT_EQ(t.flags.size(), 100u);
    EXPECT_TRUE(decode_track_sectors(t).empty());
  }
}

}  // namespace
}  // namespace plena::media
