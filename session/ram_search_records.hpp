#pragma once
#include <cstdint>
#include <vector>

namespace plena {

// The comparison of one refine step; any other value drops every candidate.
enum class RamSearchMode : uint8_t {
  equal = 0,
  not_equal = 1,
  increased = 2,
  decreased = 3,
  changed = 4,
  unchanged = 5,
};

struct RamSearchEntry {
  uint32_t address = 0;
  uint32_t value = 0;
};

struct RamSearchReport {
  bool active = false;
  bool wide = false;
  uint64_t count = 0;
  std::vector<RamSearchEntry> entries;  // ascending address order
};

// One value the session writes into the machine's RAM.
struct CheatPoke {
  uint32_t address = 0;
  uint8_t wide = 0;  // 1 for a 16-bit value
  uint32_t value = 0;
};

}  // namespace plena
