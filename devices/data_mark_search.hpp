#pragma once
#include <cstdint>
#include <optional>

#include "devices/floppy_drive.hpp"

namespace plena::devices {

// After a matching ID both controllers look for the data address mark the same way: at
// most 40 cells (MFM) or 30 (FM) of gap and zeros, the CRC preset at every zero, then the
// sync marks and a mark byte 0xF8-0xFB. Gives the mark byte with the CRC run over it, or
// nothing when something else comes first.
std::optional<std::uint8_t> find_data_mark(FloppyDrive& drive, bool mfm, std::uint16_t& crc);

}  // namespace plena::devices
