/*
 * Gives the index and cache tests exact log lines to compare and repeatable image contents whose
 * CRCs can be computed again in the test.
 */
#pragma once
// A logger whose lines the test can read, and synthetic ROM images.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "util/log.hpp"

namespace plena::test {

struct CapturedLog {
  std::vector<std::pair<LogLevel, std::string>> lines;
  // The returned logger keeps a pointer to this object, so the object must stay in place for as
  // long as the logger is used.
  Logger logger(LogLevel min_level = LogLevel::debug) {
    return Logger{[this](LogLevel level, std::string_view text) { lines.emplace_back(level, std::string(text)); },
                  min_level};
  }
  bool has(LogLevel level, const std::string& text) const {
    for (const auto& line : lines)
      if (line.first == level && line.second == text) return true;
    return false;
  }
  std::vector<std::string> at(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& line : lines)
      if (line.first == level) out.push_back(line.second);
    return out;
  }
};

// Distinct, reproducible bytes for a ROM image.
inline std::vector<std::uint8_t> rom_bytes(std::size_t n, std::uint32_t seed) {
  std::vector<std::uint8_t> b(n);
  // The added 1 keeps seed 0 from starting at zero, a state xorshift never leaves.
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& v : b) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    v = static_cast<std::uint8_t>(x);
  }
  return b;
}

}  // namespace plena::test
