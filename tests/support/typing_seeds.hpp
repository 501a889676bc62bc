#pragma once
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace plena::test {

// The seeds a test of generated texts tries: `fixed` on every run, and with
// PLENUMBRA_TYPING_SEEDS=<n> n more from 1000 on, for a long run by hand.
inline std::vector<std::uint32_t> typing_seeds(std::vector<std::uint32_t> fixed) {
  if (const char* more = std::getenv("PLENUMBRA_TYPING_SEEDS")) {
    const unsigned long count = std::strtoul(more, nullptr, 10);
    for (unsigned long i = 0; i < count; ++i) fixed.push_back(static_cast<std::uint32_t>(1000 + i));
  }
  return fixed;
}

}  // namespace plena::test
