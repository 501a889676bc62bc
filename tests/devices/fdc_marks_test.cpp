/*
 * Checks that searches for address and data marks on a spinning track stop at the right cell, with
 * the right CRC and revolution count, in both FM and MFM. Cells are written through the drive
 * first, then the position goes back to 0 and the search reads them from there. The CRC variable
 * is passed from call to call: a mark starts it, each byte read or written updates it, and the two
 * stored CRC bytes bring it to 0.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "devices/fdc_marks.hpp"
#include "media/disk_crc.hpp"

namespace plena::devices {
namespace {

constexpr std::uint64_t clock_hz = 4000000;
// Far below the 100000 cells that most searches here are allowed, so a search that finds nothing
// ends at the index and not at the cell limit.
constexpr std::uint32_t track_cells = 500;

// A spinning drive over blank tracks of zero cells, the head at the index.
FloppyDrive blank_drive() {
  FloppyDrive d(1, 40, clock_hz);
  d.selected = true;
  d.insert_disk(media::DiskImage(1, 40, track_cells));
  d.set_head_loaded(true);
  d.set_motor(true, 0);
  d.run_to(ms_to_tstates(clock_hz, 400));
  d.position = 0;
  return d;
}

// C, H, R, N = 3, 0, 7, 2 and their CRC, after a mark whose CRC is given.
std::vector<std::uint16_t> id_bytes(std::uint16_t crc) {
  std::vector<std::uint16_t> cells = {3, 0, 7, 2};
  for (std::uint16_t cell : cells) crc = media::crc16_update(crc, static_cast<std::uint8_t>(cell));
  // The high byte goes first; in that order, running the CRC on over its own two bytes gives 0.
  cells.push_back(crc >> 8);
  cells.push_back(crc & 0xFF);
  return cells;
}

std::vector<std::uint16_t> joined(std::vector<std::uint16_t> head, const std::vector<std::uint16_t>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST(FdcMarks, IdFieldsOfBothDensities) {
  // In MFM the running CRC already covers the three A1 syncs when the mark byte arrives; in FM it
  // starts from the preset and covers the mark byte alone.
  const std::uint16_t after_fe = media::crc16_update(media::crc16_after_mfm_sync, std::uint8_t{0xFE});
  const std::uint16_t fm_fe = media::crc16_update(media::crc16_preset, std::uint8_t{0xFE});
  struct Case {
    const char* what;
    bool mfm;
    std::vector<std::uint16_t> cells;
    IdSearchEnd end;
  };
  // A high byte of FF means a cell with a missing clock. MFM carries it on the syncs and leaves
  // the FE plain, while FM carries it on the FE itself, so the same 0x00FE is a mark only after
  // three syncs.
  const Case cases[] = {
      {"MFM: three syncs and the mark", true, joined({0x4E, 0, 0xFFA1, 0xFFA1, 0xFFA1, 0x00FE}, id_bytes(after_fe)),
       IdSearchEnd::field},
      {"MFM: two syncs are not enough", true, joined({0xFFA1, 0xFFA1, 0x00FE}, id_bytes(after_fe)), IdSearchEnd::index},
      {"MFM: a mark byte without syncs", true, joined({0x00FE}, id_bytes(after_fe)), IdSearchEnd::index},
      {"FM: the mark with its missing clock", false, joined({0xFF, 0xFFFE}, id_bytes(fm_fe)), IdSearchEnd::field},
      {"FM: the byte alone is no mark", false, joined({0x00FE}, id_bytes(fm_fe)), IdSearchEnd::index},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FloppyDrive d = blank_drive();
    for (std::uint16_t cell : c.cells) ASSERT_TRUE(d.write_cell(cell));
    d.position = 0;
    std::uint32_t rev = 2;
    // A junk value: the search has to start the CRC itself, or the check for 0 below would fail.
    std::uint16_t crc = 0x1234;
    IdField field;
    EXPECT_EQ(find_id_field(d, c.mfm, 100000, rev, crc, field), c.end);
    if (c.end == IdSearchEnd::field) {
      EXPECT_EQ(crc, 0);
      EXPECT_EQ(rev, 2u);
      // The search stops just past the second CRC byte: cell 12 in the first case, from six cells
      // of lead-in and mark and six of field.
      EXPECT_EQ(d.position, c.cells.size());
      EXPECT_EQ((std::vector<int>{field.c, field.h, field.r, field.n}), (std::vector<int>{3, 0, 7, 2}));
    } else {
      // Once round the track, to the index.
      EXPECT_EQ(rev, 1u);
      EXPECT_EQ(d.position, track_cells);
    }
  }
}

TEST(FdcMarks, ADamagedIdFieldIsReadWithItsCrcOff) {
  FloppyDrive d = blank_drive();
  // Starting the stored CRC from 0 leaves out the mark byte, so it can't match what the search
  // computes. The field is still reported, and the caller has to look at the CRC.
  std::vector<std::uint16_t> cells = joined({0xFFFE}, id_bytes(0));
  for (std::uint16_t cell : cells) d.write_cell(cell);
  d.position = 0;
  std::uint32_t rev = 2;
  std::uint16_t crc = 0;
  IdField field;
  EXPECT_EQ(find_id_field(d, false, 100000, rev, crc, field), IdSearchEnd::field);
  EXPECT_NE(crc, 0);
}

TEST(FdcMarks, TheCellLimitEndsASearchBeforeTheIndex) {
  FloppyDrive d = blank_drive();
  std::uint32_t rev = 2;
  std::uint16_t crc = 0;
  IdField field;
  // With 100 cells allowed on a track of 500, the search stops at cell 100 and no revolution is
  // counted off.
  EXPECT_EQ(find_id_field(d, true, 100, rev, crc, field), IdSearchEnd::cell_limit);
  EXPECT_EQ(d.position, 100u);
  EXPECT_EQ(rev, 2u);
}

// What the controllers write, an ID field and a data field, their searches find again.
TEST(FdcMarks, WrittenFieldsAreFoundAgain) {
  for (const bool mfm : {true, false}) {
    SCOPED_TRACE(mfm ? "MFM" : "FM");
    FloppyDrive d = blank_drive();
    std::uint16_t crc = 0;
    write_mark(d, mfm, 0xFE, crc);
    for (std::uint8_t byte : {5, 1, 9, 1}) {
      d.write_cell(byte);
      crc = media::crc16_update(crc, byte);
    }
    write_crc(d, crc);
    for (int i = 0; i < 11; ++i) d.write_cell(mfm ? 0x4E : 0xFF);
    // The CRC still holds the end of the ID field here; writing the mark starts it afresh for the
    // data field.
    write_mark(d, mfm, 0xF8, crc);
    for (std::uint8_t byte : {0xAA, 0x55}) {
      d.write_cell(byte);
      crc = media::crc16_update(crc, byte);
    }
    write_crc(d, crc);

    d.position = 0;
    std::uint32_t rev = 2;
    IdField field;
    ASSERT_EQ(find_id_field(d, mfm, 100000, rev, crc, field), IdSearchEnd::field);
    EXPECT_EQ(crc, 0);
    EXPECT_EQ((std::vector<int>{field.c, field.h, field.r, field.n}), (std::vector<int>{5, 1, 9, 1}));
    // Carries on from the cell after the ID field, so the position must not be reset between the
    // two searches. It leaves the CRC started over the mark, ready for the data bytes.
    EXPECT_EQ(find_data_mark(d, mfm, crc), std::optional<std::uint8_t>{0xF8});
    for (int i = 0; i < 2; ++i) {
      d.read_cell();
      crc = media::crc16_update(crc, static_cast<std::uint8_t>(d.data));
    }
    read_crc(d, crc);
    EXPECT_EQ(crc, 0);
  }
}

}  // namespace
}  // namespace plena::devices
