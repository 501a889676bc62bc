#pragma once
#include <cstdint>
#include <optional>

#include "devices/floppy_drive.hpp"

namespace plena::devices {

// The fields of a track as both controllers find and lay them, in FM (single density) or
// MFM (double density). In MFM a mark is three 0xA1 sync cells with a missing clock and a
// mark byte; in FM the mark byte itself has the missing clock. The CRC runs over the sync
// cells, the mark and the field, and comes out 0 after a field's two CRC bytes.

// C, H, R and N of an ID field.
struct IdField {
  std::uint8_t c = 0;
  std::uint8_t h = 0;
  std::uint8_t r = 0;
  std::uint8_t n = 0;
};

// What ended a search for an ID field.
enum class IdSearchEnd : std::uint8_t { field, index, cell_limit };

// Reads cells until an ID field has passed whole (its mark, C, H, R, N and CRC, all through
// `crc`), the index hole comes by, or `cell_limit` cells have passed without either. Every
// index pass takes one from `rev`, also one on the field's last cell.
IdSearchEnd find_id_field(FloppyDrive& drive, bool mfm, std::uint32_t cell_limit, std::uint32_t& rev,
                          std::uint16_t& crc, IdField& field);

// After a matching ID: at most 40 cells (MFM) or 30 (FM) of gap and zeros, the CRC preset
// at every zero, then the sync marks and a mark byte 0xF8-0xFB. Gives the mark byte with
// the CRC run over it, or nothing when something else comes first.
std::optional<std::uint8_t> find_data_mark(FloppyDrive& drive, bool mfm, std::uint16_t& crc);

// Lays the zeros before a mark (12 in MFM, 6 in FM), starts the CRC over and writes the
// sync cells and the mark byte through it.
void write_mark(FloppyDrive& drive, bool mfm, std::uint8_t mark, std::uint16_t& crc);

// Writes the CRC of a field, high byte first.
void write_crc(FloppyDrive& drive, std::uint16_t crc);

// Reads a field's two CRC cells into the running CRC.
void read_crc(FloppyDrive& drive, std::uint16_t& crc);

}  // namespace plena::devices
