#pragma once
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/bios_index.hpp"
#include "archive/rom_loader.hpp"
#include "defs/bios_entry.hpp"
#include "defs/machine_definition.hpp"
#include "util/log.hpp"

namespace plena::archive {

// Entries with one variant id; any one complete set serves. Views into the definition.
struct RomVariantSet {
  std::string_view name;
  std::vector<const BiosEntry*> entries;
};

struct RomSets {
  std::vector<const BiosEntry*> common;  // empty variant, definition order
  std::vector<RomVariantSet> variants;   // in order of each name's first occurrence
};

RomSets bios_variants(std::span<const BiosEntry> bios);

// The images of a machine start: the common ones, then those of the first complete variant
// set, each in definition order. Something required missing gives the message that lists
// it and tells where to put it.
std::expected<std::vector<RomImage>, std::string> resolve_bios(std::string_view machine_id,
                                                               std::span<const BiosEntry> bios, const BiosIndex& index,
                                                               const std::filesystem::path& bios_folder,
                                                               const Logger& logger, const BiosScanLimits& limits);

std::expected<std::vector<RomImage>, std::string> resolve_bios(const MachineDefinition& definition,
                                                               const BiosIndex& index,
                                                               const std::filesystem::path& bios_folder,
                                                               const Logger& logger, const BiosScanLimits& limits);

// What the index cannot supply, by the same variant rule, without opening any file.
std::vector<const BiosEntry*> missing_bios_files(std::span<const BiosEntry> bios, const BiosIndex& index);
std::vector<const BiosEntry*> missing_bios_files(const MachineDefinition& definition, const BiosIndex& index);

// A file under the bios folder (loose, or a member of an archive) that bears an entry's
// name, in any case, though it is not the image: told as there with another CRC, where
// "missing" would send the user looking for a file already in the folder.
struct MismatchedRom {
  std::string place;  // "name.rom", or "set.zip/name.rom" for a member
  std::uint32_t crc32 = 0;
};
std::optional<MismatchedRom> rom_with_other_crc(const BiosIndex& index, const BiosEntry& entry);

// "bios/{place} está, pero su CRC es {crc} y se espera {entry's}"
std::string other_crc_text(const MismatchedRom& found, const BiosEntry& entry);

// The required entries of the list that the index has no candidate for, in list order.
std::vector<const BiosEntry*> find_missing_files(const BiosIndex& index, std::span<const BiosEntry* const> entries);

}  // namespace plena::archive
