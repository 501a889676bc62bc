/*
 * Turns file contents into CRC-32 entries and finds them again by checksum and size. add_member
 * fills a file's record, rebuild_lookup maps each entry's key to its position, and find follows
 * the positions back to names and offsets. add_member leaves the lookup alone, so rebuild_lookup
 * must run after `files` changes and before find.
 */
#include "archive/bios_index.hpp"

#include <algorithm>
#include <tuple>

#include "util/crc32.hpp"

namespace plena::archive {
namespace {

// The checksum is widened before the shift: 0x12 with size 0x800 gives 0x1200000800.
std::uint64_t key_of(std::uint32_t crc32, std::uint32_t size) { return (std::uint64_t{crc32} << 32) | size; }

}  // namespace

void BiosIndexFile::add_member(const BiosScanLimits& limits, std::span<const std::uint8_t> data, std::string name) {
  const std::uint64_t n = data.size();
  if (n == 0 || n >= (std::uint64_t{1} << 32) || members.size() >= (std::uint64_t{1} << 32)) return;
  const auto m = static_cast<std::uint32_t>(members.size());
  members.push_back(std::move(name));
  entries.push_back({crc32_of(data), static_cast<std::uint32_t>(n), m, 0});
  if (n > limits.max_split_bytes) return;
  // A ROM is often one half or one eighth of a larger dump, always at an aligned offset.
  for (std::uint64_t e = limits.min_part_bytes; e != 0 && e < n; e *= 2) {
    if (n % e != 0) continue;
    for (std::uint64_t o = 0; o < n; o += e)
      entries.push_back({crc32_of(data.subspan(o, e)), static_cast<std::uint32_t>(e), m, o});
  }
}

void BiosIndex::rebuild_lookup() {
  lookup.clear();
  for (std::uint64_t i = 0; i < files.size(); ++i) {
    const auto& entries = files[i].entries;
    for (std::uint64_t j = 0; j < entries.size(); ++j)
      lookup.emplace(key_of(entries[j].crc32, entries[j].size), std::pair{i, j});
  }
}

std::vector<BiosCandidate> BiosIndex::find(std::uint32_t crc32, std::uint32_t size) const {
  std::vector<BiosCandidate> out;
  const auto [first, last] = lookup.equal_range(key_of(crc32, size));
  for (auto it = first; it != last; ++it) {
    const auto [i, j] = it->second;
    if (i >= files.size() || j >= files[i].entries.size()) continue;
    const BiosIndexFile& file = files[i];
    const BiosIndexEntry& entry = file.entries[j];
    const std::string member = entry.member < file.members.size() ? file.members[entry.member] : std::string{};
    out.push_back({entry.crc32, entry.size, file.path, member, entry.offset});
  }
  // The multimap promises no order between different builds, so sorting makes the result
  // repeatable.
  std::ranges::sort(out, [](const BiosCandidate& a, const BiosCandidate& b) {
    return std::tie(a.offset, a.path, a.member) < std::tie(b.offset, b.path, b.member);
  });
  return out;
}

}  // namespace plena::archive
