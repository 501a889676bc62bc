#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "session/ram_search_records.hpp"

namespace plena {

inline constexpr uint8_t cheat_mode_frame = 0;  // written every frame while enabled
inline constexpr uint8_t cheat_mode_once = 1;   // written one time when applied

struct Cheat {
  std::string name;
  uint32_t address = 0;
  bool wide = false;   // 16-bit value
  uint32_t value = 0;  // at most 0xFF, or 0xFFFF when wide
  uint8_t mode = cheat_mode_frame;
  bool enabled = false;

  bool operator==(const Cheat&) const = default;
};

// The cheat list as a game profile keeps it: an array of objects with the keys
// "address", "enabled", "mode", "name", "size" and "value".
nlohmann::json write_cheats(const std::vector<Cheat>& cheats);

// Entries that are not complete, well-typed cheats are skipped and counted in `invalid`;
// a value that is not an array gives no cheats and no count.
std::vector<Cheat> read_cheats(const nlohmann::json& value, uint64_t& invalid);

struct PokeCheck {
  std::vector<CheatPoke> kept;
  // Set when pokes were dropped: names the first one outside the RAM.
  std::optional<std::string> message;
};

// Keeps the pokes whose whole value lies inside a RAM of `ram_size` bytes, in order.
PokeCheck check_pokes(std::vector<CheatPoke> pokes, uint64_t ram_size);

}  // namespace plena
