#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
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

// The keys a run's report says were typed and read by nothing (its "teclas tipeadas que
// nada leyo"), 0 where it says none.
inline std::size_t keys_reported_unread(const std::string& err) {
  std::smatch found;
  if (std::regex_search(err, found, std::regex("(\\d+) teclas? tipeadas? que nada leyo"))) {
    return std::stoul(found[1].str());
  }
  return 0;
}

// The characters of `typed` an echo program missed: those left over once the longest run of
// them it printed in order is taken away.
inline std::size_t keys_missed(const std::string& typed, const std::string& printed) {
  std::vector<std::size_t> row(printed.size() + 1, 0);
  for (const char key : typed) {
    std::size_t diagonal = 0;
    for (std::size_t at = 1; at <= printed.size(); ++at) {
      const std::size_t above = row[at];
      row[at] = key == printed[at - 1] ? diagonal + 1 : std::max(row[at], row[at - 1]);
      diagonal = above;
    }
  }
  return typed.size() - row.back();
}

}  // namespace plena::test
