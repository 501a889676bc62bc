/*
 * Reads cheats from any input that parses as JSON and traps unless writing and rereading them
 * gives an equal list.
 */
#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "session/cheats.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto document = nlohmann::json::parse(data, data + size, nullptr, false);
  if (document.is_discarded()) return 0;
  // Arbitrary input may hold invalid entries, so this count goes unchecked; only the second must
  // be zero.
  std::uint64_t invalid = 0;
  const auto cheats = plena::read_cheats(document, invalid);
  // What was read must survive its own round trip.
  std::uint64_t again_invalid = 0;
  if (plena::read_cheats(plena::write_cheats(cheats), again_invalid) != cheats || again_invalid != 0) __builtin_trap();
  return 0;
}
