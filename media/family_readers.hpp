#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace plena::media {

// Whether a file of this extension is one the family of `core` reads: the reader of the
// extension's row in each of the family's format tables (tapes, disks, snapshots) takes its
// bytes. A machine is named for a file only after this; an extension no table of the family
// lists is left to the machine (true).
bool family_reads(std::string_view core, std::string_view extension, std::span<const std::uint8_t> bytes);

}  // namespace plena::media
