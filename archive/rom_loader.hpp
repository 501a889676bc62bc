#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.hpp"
#include "archive/bios_index.hpp"
#include "defs/bios_entry.hpp"
#include "util/log.hpp"

namespace plena::archive {

// One ROM image of a machine start, named as the definition names it.
struct RomImage {
  std::string name;
  std::uint32_t crc32 = 0;  // the accepted value that matched: the entry's crc32 or an alternate
  std::vector<std::uint8_t> bytes;
};

// The reads of one resolution: each file read and each archive opened successfully at most
// once, however many entries point into it. Failures are not kept.
struct RomLoadContext {
  std::filesystem::path bios_folder;
  BiosScanLimits limits;
  std::map<std::string, std::unique_ptr<Archive>> archives;   // by the archive's full path in UTF-8
  std::map<std::string, std::vector<std::uint8_t>> contents;  // by path, '\n', member
};

// Appends an image for every entry that a candidate of the index still supplies (the
// range is read again and its CRC-32 checked) and returns the required entries that none
// did, in list order.
std::vector<const BiosEntry*> load_bios_files(RomLoadContext& context, std::span<const BiosEntry* const> entries,
                                              std::string_view machine_id, const BiosIndex& index, const Logger& logger,
                                              std::vector<RomImage>& images);

// "path:member", or the path alone for a loose file, as a message shows it (stray bytes
// escaped).
std::string candidate_label(const BiosCandidate& candidate);

}  // namespace plena::archive
