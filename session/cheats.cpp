/*
 * Converts cheats to and from JSON and filters pokes against the size of the RAM. Both JSON
 * directions use the same constants for keys and modes, so their spelling agrees. Reading judges
 * each entry by itself, so a bad one costs only that cheat.
 */
#include "session/cheats.hpp"

#include <fmt/format.h>

#include "session/media_messages.hpp"

namespace plena {

namespace {
// These words are the stored format: after renaming one, lists written earlier would lose their
// cheats, because read_cheat needs every key.
constexpr char key_address[] = "address";
constexpr char key_enabled[] = "enabled";
constexpr char key_mode[] = "mode";
constexpr char key_name[] = "name";
constexpr char key_size[] = "size";
constexpr char key_value[] = "value";
constexpr char mode_once[] = "once";
constexpr char mode_frame[] = "frame";

// Parsed text gives non-negative numbers the unsigned type, but a document built in
// memory may hold them as signed integers; both count, negative ones never.
std::optional<uint64_t> unsigned_of(const nlohmann::json& value) {
  if (value.is_number_unsigned()) return value.get<uint64_t>();
  if (value.is_number_integer() && value.get<int64_t>() >= 0) return static_cast<uint64_t>(value.get<int64_t>());
  return std::nullopt;
}

std::optional<Cheat> read_cheat(const nlohmann::json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const auto name = entry.find(key_name);
  const auto address = entry.find(key_address);
  const auto size = entry.find(key_size);
  const auto value = entry.find(key_value);
  const auto mode = entry.find(key_mode);
  const auto enabled = entry.find(key_enabled);
  const auto end = entry.end();
  // A missing key gives the end iterator, which must not be dereferenced, so presence is settled
  // before any value is looked at. Extra keys are ignored.
  if (name == end || address == end || size == end || value == end || mode == end || enabled == end) {
    return std::nullopt;
  }
  const auto size_number = unsigned_of(*size);
  const auto address_number = unsigned_of(*address);
  const auto value_number = unsigned_of(*value);
  if (!name->is_string() || !address_number || !size_number || !value_number || !mode->is_string() ||
      !enabled->is_boolean()) {
    return std::nullopt;
  }
  const uint64_t size_value = *size_number;
  const uint64_t address_value = *address_number;
  const uint64_t value_value = *value_number;
  // get_ref throws on anything but a string, so it has to come after the type checks.
  const std::string& mode_text = mode->get_ref<const std::string&>();
  if (size_value != 1 && size_value != 2) return std::nullopt;
  // Ranges are checked on the 64-bit numbers, before the casts below: 0x100000000 cut to 32 bits
  // would pass as address 0.
  if (address_value > 0xFFFFFFFFu) return std::nullopt;
  // A value of 256 is accepted with size 2 and refused with size 1.
  if (value_value > (size_value == 2 ? 0xFFFFu : 0xFFu)) return std::nullopt;
  if (mode_text != mode_once && mode_text != mode_frame) return std::nullopt;
  Cheat cheat;
  cheat.name = name->get<std::string>();
  cheat.address = static_cast<uint32_t>(address_value);
  cheat.wide = size_value == 2;
  cheat.value = static_cast<uint32_t>(value_value);
  cheat.mode = mode_text == mode_once ? cheat_mode_once : cheat_mode_frame;
  cheat.enabled = enabled->get<bool>();
  return cheat;
}
}  // namespace

nlohmann::json write_cheats(const std::vector<Cheat>& cheats) {
  nlohmann::json out = nlohmann::json::array();
  for (const Cheat& cheat : cheats) {
    // Any mode other than once is written as "frame".
    out.push_back({{key_address, cheat.address},
                   {key_enabled, cheat.enabled},
                   {key_mode, cheat.mode == cheat_mode_once ? mode_once : mode_frame},
                   {key_name, cheat.name},
                   {key_size, cheat.wide ? 2u : 1u},
                   {key_value, cheat.value}});
  }
  return out;
}

std::vector<Cheat> read_cheats(const nlohmann::json& value, uint64_t& invalid) {
  // The count starts again on each call; it does not add to what the caller had.
  invalid = 0;
  std::vector<Cheat> out;
  if (!value.is_array()) return out;
  for (const auto& entry : value) {
    if (auto cheat = read_cheat(entry)) {
      out.push_back(std::move(*cheat));
    } else {
      ++invalid;
    }
  }
  return out;
}

PokeCheck check_pokes(std::vector<CheatPoke> pokes, uint64_t ram_size) {
  PokeCheck out;
  out.kept.reserve(pokes.size());
  for (const CheatPoke& poke : pokes) {
    const uint64_t width = poke.wide ? 2 : 1;
    // The first test keeps the subtraction from wrapping below zero. With 65536 bytes of RAM, a
    // poke at 65535 leaves room for 1 byte: a narrow one is kept, a wide one is dropped.
    if (poke.address < ram_size && ram_size - poke.address >= width) {
      out.kept.push_back(poke);
    } else if (!out.message) {
      out.message = fmt::format(messages::cheat_outside_ram, poke.address, ram_size);
    }
  }
  return out;
}

}  // namespace plena
