/*
 * Moves a drive over the gap after an ID field and accepts the data mark that must follow, leaving
 * `crc` ready for the data bytes.
 */
#include "devices/data_mark_search.hpp"

#include "media/disk_crc.hpp"

namespace plena::devices {

std::optional<std::uint8_t> find_data_mark(FloppyDrive& drive, bool mfm, std::uint16_t& crc) {
  const unsigned limit = mfm ? 40 : 30;
  const std::uint16_t gap = mfm ? 0x4E : 0xFF;
  crc = media::crc16_preset;
  bool zeros = false;
  std::uint16_t cell = 0;
  bool have_cell = false;
  for (unsigned n = 0; n < limit; ++n) {
    drive.read_cell();
    cell = drive.data;
    if (cell == 0x0000) {
      zeros = true;
      crc = media::crc16_preset;
      continue;
    }
    // Gap counts just before the first zero; a gap byte after it ends the run and fails the mark
    // test.
    if (cell == gap && !zeros) {
      continue;
    }
    have_cell = true;
    break;
  }
  // When the whole limit was gap and zeros, the mark may still start on the next cell, the 41st in
  // MFM.
  if (!have_cell) {
    drive.read_cell();
    cell = drive.data;
  }
  if (mfm) {
    for (int i = 0; i < 3; ++i) {
      if (i > 0) {
        drive.read_cell();
        cell = drive.data;
      }
      if (cell != 0xFFA1) {
        return std::nullopt;
      }
      crc = media::crc16_update(crc, std::uint8_t{0xA1});
    }
    drive.read_cell();
    cell = drive.data;
    if (cell < 0xF8 || cell > 0xFB) {
      return std::nullopt;
    }
  } else if (cell < 0xFFF8 || cell > 0xFFFB) {
    return std::nullopt;
  }
  const auto mark = static_cast<std::uint8_t>(cell);
  crc = media::crc16_update(crc, mark);
  return mark;
}

}  // namespace plena::devices
