#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "archive/archive.hpp"
#include "util/log.hpp"

namespace plena::archive {

struct BiosScanLimits {
  ArchiveLimits archive{};
  std::uint64_t max_file_bytes = 0x4000000;
  std::uint32_t min_part_bytes = 2048;
  std::uint64_t max_split_bytes = 0x100000;
  std::uint64_t max_files = 100000;
};

// One indexed byte range: a whole member, or an aligned part of one.
struct BiosIndexEntry {
  std::uint32_t crc32 = 0;
  std::uint32_t size = 0;
  std::uint32_t member = 0;  // index into the file's members
  std::uint64_t offset = 0;  // inside that member

  bool operator==(const BiosIndexEntry&) const = default;
};

struct BiosIndexFile {
  std::string path;  // relative to the bios folder, UTF-8, '/' between elements
  std::uint64_t size = 0;
  std::int64_t mtime = 0;            // 100 ns ticks since 1601-01-01 UTC; only compared
  std::vector<std::string> members;  // "" for a loose file; archive member names as given
  std::vector<BiosIndexEntry> entries;

  // Appends the member and its entries: the whole member, then, for members of at most
  // max_split_bytes, every aligned part whose size (min_part_bytes doubled) divides it.
  // Empty data, data of 4 GiB or more, or a file already holding 2^32 members add nothing.
  void add_member(const BiosScanLimits& limits, std::span<const std::uint8_t> data, std::string name);

  bool operator==(const BiosIndexFile&) const = default;
};

struct BiosCandidate {
  std::uint32_t crc32 = 0;
  std::uint32_t size = 0;
  std::string path;
  std::string member;  // empty for a loose file
  std::uint64_t offset = 0;

  bool operator==(const BiosCandidate&) const = default;
};

// Every byte range under the bios folder that a ROM may occupy, found by CRC-32 and size.
struct BiosIndex {
  std::vector<BiosIndexFile> files;
  // (crc32 << 32 | size) -> {file index, entry index}.
  std::unordered_multimap<std::uint64_t, std::pair<std::uint64_t, std::uint64_t>> lookup;
  bool changed = false;
  // Records taken from the saved index without reading their files: what the index says of
  // them rests on the cache alone.
  std::uint64_t from_cache = 0;

  void rebuild_lookup();
  // Sorted by offset, then path, then member name (bytewise).
  std::vector<BiosCandidate> find(std::uint32_t crc32, std::uint32_t size) const;
};

// Never fails: problems are logged and the files concerned are kept without entries.
BiosIndex scan_bios_folder(const std::filesystem::path& bios_folder, const BiosIndex* saved, const Logger& logger,
                           const BiosScanLimits& limits);

}  // namespace plena::archive
