#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "session/ram_search_records.hpp"

namespace plena {

// Finds the address of a game value by narrowing the RAM addresses whose value
// behaves as the user says between two moments.
class RamSearch {
 public:
  void start(std::span<const uint8_t> ram, bool wide, bool big_endian);
  // `mode` is taken as a raw byte: a value outside the named modes drops every candidate.
  void refine(std::span<const uint8_t> ram, RamSearchMode mode, int32_t value);
  RamSearchReport report(std::span<const uint8_t> ram) const;
  // Ends the search and forgets its value width and byte order, as when the RAM cannot
  // be reached.
  void reset();

  bool active() const { return !snapshot_.empty(); }
  uint64_t remaining() const { return remaining_; }

 private:
  uint32_t read(std::span<const uint8_t> block, uint64_t address) const;
  void clear();

  std::vector<uint8_t> snapshot_;
  std::vector<bool> candidates_;
  uint64_t remaining_ = 0;
  bool wide_ = false;
  bool big_endian_ = false;
};

}  // namespace plena
