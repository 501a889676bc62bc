#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

#include "archive/bios_index.hpp"
#include "util/log.hpp"

namespace plena::archive {

// Loads the saved index from cache_path (any fault discards it with a logged reason), scans
// the bios folder with it and rewrites the cache when the scan changed something. Never
// fails; a cache that cannot be written is logged and the index is used all the same.
BiosIndex load_bios_index(const std::filesystem::path& bios_folder, const std::filesystem::path& cache_path,
                          const Logger& logger, const BiosScanLimits& limits);

// Reads every file under the bios folder again, whatever `index` holds of them: a saved
// record goes stale when a file is rewritten within the same size and time, or when the
// cache is edited. When the files disagree with `index`, it becomes what they say and the
// cache is rewritten; true then. Either way no record of the result rests on the cache.
bool reread_bios_index(BiosIndex& index, const std::filesystem::path& bios_folder,
                       const std::filesystem::path& cache_path, const Logger& logger, const BiosScanLimits& limits);

// The strict reading of a cache text: the saved index (lookup built, changed false) or the
// reason it is discarded.
std::expected<BiosIndex, std::string> parse_bios_cache(std::span<const std::uint8_t> text);

// One line of JSON, keys in byte order, non-ASCII as raw UTF-8. Bytes that are not UTF-8
// (archive member names are kept byte for byte) are written as U+FFFD.
std::string bios_cache_text(const BiosIndex& index);

}  // namespace plena::archive
