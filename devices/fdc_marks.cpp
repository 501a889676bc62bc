/*
 * Finds and lays the marks, ID fields and CRC bytes of a track by moving a drive one cell at a
 * time. The caller's `crc` is started at a mark and carried through the calls that follow, so the
 * functions must be used in the order of the field. Searches leave the drive just past the last
 * cell they looked at, also when they fail.
 */
#include "devices/fdc_marks.hpp"

#include <array>

#include "media/disk_crc.hpp"

namespace plena::devices {

IdSearchEnd find_id_field(FloppyDrive& drive, bool mfm, std::uint32_t cell_limit, std::uint32_t& rev,
                          std::uint16_t& crc, IdField& field) {
  // stage: 0-3 the sync cells seen (MFM), 4 + n the field's bytes after the mark.
  unsigned stage = 0;
  // C, H, R, N and the two CRC bytes; the last two show up in `crc` alone.
  std::array<std::uint8_t, 6> bytes{};
  for (std::uint32_t cells = 1;; ++cells) {
    drive.read_cell();
    const std::uint16_t cell = drive.data;
    // After the mark each cell is a field byte, even one that looks like a sync cell.
    if (stage >= 4) {
      bytes[stage - 4] = static_cast<std::uint8_t>(cell);
      crc = media::crc16_update(crc, static_cast<std::uint8_t>(cell));
      ++stage;
    } else if (!mfm) {
      if (cell == 0xFFFE) {
        crc = media::crc16_update(media::crc16_preset, std::uint8_t{0xFE});
        stage = 4;
      }
    } else if (cell == 0xFFA1) {
      // A fourth sync cell is the first of a new run.
      crc = media::crc16_update(stage == 0 || stage == 3 ? media::crc16_preset : crc, std::uint8_t{0xA1});
      // Four sync cells give stages 1, 2, 3, 1, so a mark byte right after the fourth is refused.
      stage = stage == 3 ? 1 : stage + 1;
    } else if (cell == 0x00FE && stage == 3) {
      crc = media::crc16_update(crc, std::uint8_t{0xFE});
      stage = 4;
    } else {
      stage = 0;
    }
    const bool index = drive.index;
    if (index && rev > 0) {
      --rev;
    }
    // Tested before the index, so a field ending on the track's last cell still counts as found.
    if (stage == 10) {
      field = {bytes[0], bytes[1], bytes[2], bytes[3]};
      return IdSearchEnd::field;
    }
    if (index) {
      return IdSearchEnd::index;
    }
    if (cells >= cell_limit) {
      return IdSearchEnd::cell_limit;
    }
  }
}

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
    if (cell == gap && !zeros) {
      continue;
    }
    have_cell = true;
    break;
  }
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
    // An MFM mark byte is a plain cell, so 0xFFFB fails here, while FM requires that high byte.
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

void write_mark(FloppyDrive& drive, bool mfm, std::uint8_t mark, std::uint16_t& crc) {
  for (unsigned i = 0; i < (mfm ? 12u : 6u); ++i) {
    drive.write_cell(0x0000);
  }
  crc = media::crc16_preset;
  if (mfm) {
    for (int i = 0; i < 3; ++i) {
      drive.write_cell(0xFFA1);
      crc = media::crc16_update(crc, std::uint8_t{0xA1});
    }
  }
  // In FM a mark 0xFB goes out as 0xFFFB, which makes the drive flag the cell as a mark.
  drive.write_cell(mfm ? mark : static_cast<std::uint16_t>(0xFF00 | mark));
  crc = media::crc16_update(crc, mark);
}

void write_crc(FloppyDrive& drive, std::uint16_t crc) {
  drive.write_cell(crc >> 8);
  drive.write_cell(crc & 0xFF);
}

void read_crc(FloppyDrive& drive, std::uint16_t& crc) {
  for (int i = 0; i < 2; ++i) {
    drive.read_cell();
    crc = media::crc16_update(crc, static_cast<std::uint8_t>(drive.data));
  }
}

}  // namespace plena::devices
