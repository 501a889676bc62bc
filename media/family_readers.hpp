#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace plena::media {

// Whether a file of this extension is one the family of `core` reads: the reader of the
// extension's row in each of the family's format tables (tapes, disks, snapshots) or the
// family's cartridge or snapshot check takes its bytes. A machine is named for a file only
// after this. An extension the family has no reader for (the Spectrum's .csw and .wav) is
// taken by none of its machines; a core the table does not know judges its files itself.
bool family_reads(std::string_view core, std::string_view extension, std::span<const std::uint8_t> bytes);

}  // namespace plena::media
