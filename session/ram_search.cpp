/*
 * Narrows RAM addresses by comparing two moments. A start copies the RAM and marks the addresses
 * where a whole value fits; a refine drops the candidates that fail the comparison, then takes the
 * current RAM as the new snapshot, so the next step compares with this one. A report lists the
 * survivors with their present values. The search counts as active while the snapshot is not
 * empty.
 */
#include "session/ram_search.hpp"

namespace plena {

namespace {
constexpr uint64_t max_listed_candidates = 100;

bool keeps(RamSearchMode mode, uint32_t old_value, uint32_t new_value, int32_t given) {
  // A negative given value can never equal an unsigned one read from memory.
  const bool equals_given = given >= 0 && new_value == static_cast<uint32_t>(given);
  switch (mode) {
    case RamSearchMode::equal: return equals_given;
    case RamSearchMode::not_equal: return !equals_given;
    case RamSearchMode::increased: return new_value > old_value;
    case RamSearchMode::decreased: return new_value < old_value;
    case RamSearchMode::changed: return new_value != old_value;
    case RamSearchMode::unchanged: return new_value == old_value;
  }
  return false;
}
}  // namespace

uint32_t RamSearch::read(std::span<const uint8_t> block, uint64_t address) const {
  const uint64_t width = wide_ ? 2 : 1;
  const uint64_t size = block.size();
  // Compared by subtraction, so address + width cannot overflow; a value that does not fit reads
  // as 0.
  if (address >= size || size - address < width) return 0;
  if (!wide_) return block[address];
  const uint32_t first = block[address];
  const uint32_t second = block[address + 1];
  // Bytes 0x12 0x34 give 0x1234 in big-endian order and 0x3412 otherwise.
  return big_endian_ ? (first << 8) | second : (second << 8) | first;
}

void RamSearch::clear() {
  snapshot_.clear();
  candidates_.clear();
  remaining_ = 0;
}

void RamSearch::reset() {
  clear();
  wide_ = false;
  big_endian_ = false;
}

void RamSearch::start(std::span<const uint8_t> ram, bool wide, bool big_endian) {
  wide_ = wide;
  big_endian_ = big_endian;
  const uint64_t width = wide ? 2 : 1;
  if (ram.size() < width) {
    clear();
    return;
  }
  snapshot_.assign(ram.begin(), ram.end());
  candidates_.assign(ram.size(), false);
  // A 16-bit value cannot start at the last byte: 4 bytes of RAM give the candidates 0, 1 and 2.
  const uint64_t count = ram.size() - width + 1;
  for (uint64_t i = 0; i < count; ++i) candidates_[i] = true;
  remaining_ = count;
}

void RamSearch::refine(std::span<const uint8_t> ram, RamSearchMode mode, int32_t value) {
  if (snapshot_.empty()) {
    candidates_.clear();
    remaining_ = 0;
    return;
  }
  // RAM of another size cannot be matched address by address, so the search ends.
  if (ram.size() != snapshot_.size()) {
    clear();
    return;
  }
  uint64_t kept = 0;
  for (uint64_t i = 0; i < candidates_.size(); ++i) {
    if (!candidates_[i]) continue;
    if (keeps(mode, read(snapshot_, i), read(ram, i), value)) {
      ++kept;
    } else {
      candidates_[i] = false;
    }
  }
  remaining_ = kept;
  snapshot_.assign(ram.begin(), ram.end());
}

RamSearchReport RamSearch::report(std::span<const uint8_t> ram) const {
  RamSearchReport out;
  out.active = active();
  out.wide = wide_;
  out.count = remaining_;
  // The count is given even when there are too many candidates to list.
  if (!out.active || ram.size() != snapshot_.size() || remaining_ > max_listed_candidates) return out;
  for (uint64_t i = 0; i < candidates_.size(); ++i) {
    if (candidates_[i]) out.entries.push_back({static_cast<uint32_t>(i), read(ram, i)});
  }
  return out;
}

}  // namespace plena
