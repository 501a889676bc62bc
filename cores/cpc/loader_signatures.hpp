#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace plena::cores::cpc {

// A tape loader's wait loop around its port B read: which register counts the iterations,
// by how much, how long one iteration takes, and the loop's code as a pattern.
struct LoaderSignature {
  std::string_view name;
  std::uint8_t counter_register = 0;  // 0 none, 1 B, 2 C, 3 D, 4 E, 5 H, 6 L, 7 B'
  std::uint8_t counter_step = 1;
  std::uint8_t iteration_us = 0;
  // Groups {offset, count, bytes...} or {0xFF80, displacement}; a count of 0 ends it. An
  // empty pattern never matches: the loop is not known well enough to recognise.
  std::array<std::uint16_t, 32> pattern{};
  std::uint8_t pattern_length = 0;
};

extern const std::array<LoaderSignature, 36> loader_signatures;

using MemoryPeek = std::function<std::uint8_t(std::uint16_t)>;

// The first entry whose pattern matches the code around pc (the address after the port
// read), or nothing.
const LoaderSignature* find_loader_signature(const MemoryPeek& peek, std::uint16_t pc);

}  // namespace plena::cores::cpc
