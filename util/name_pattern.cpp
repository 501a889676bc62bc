/*
 * Matches a whole text against a wildcard pattern: both are lowered as ASCII, then walked with two
 * indices that fall back to the latest '*' on a mismatch.
 */
#include "util/name_pattern.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "util/ascii.hpp"

namespace plena::cli {

bool matches_pattern(std::string_view pattern_in, std::string_view text_in) noexcept {
  try {
    const std::string pattern = ascii_lower(pattern_in);
    const std::string text = ascii_lower(text_in);
    std::size_t p = 0, t = 0;
    std::optional<std::pair<std::size_t, std::size_t>> star;
    while (t < text.size()) {
      if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
        ++p, ++t;
      } else if (p < pattern.size() && pattern[p] == '*') {
        star = {p, t};
        ++p;
      } else if (!star) {
        return false;
      } else {
        // The star takes one byte more and the rest is tried again: for "a*bc" on "abbc", 'c'
        // fails at the second 'b', so the star takes the first.
        t = ++star->second;
        p = star->first + 1;
      }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
  } catch (...) {
    return false;  // only exhausted memory while copying
  }
}

}  // namespace plena::cli
