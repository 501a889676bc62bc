#include <cstddef>
#include <cstdint>
#include <utility>

#include <nlohmann/json.hpp>

#include "config/pad_keys.hpp"
#include "config/pointer_input.hpp"
#include "config/ui_preferences.hpp"

using namespace plena::config;

namespace {

// Writing keeps only the non-empty key ids, in order, so ["", "x"] comes back as ["x"].
PadKeyMap compacted(PadKeyMap map) {
  for (auto& set : map.sets) {
    for (auto& entry : set) {
      if (entry.key1.empty()) std::swap(entry.key1, entry.key2);
    }
  }
  return map;
}

}  // namespace

// Any JSON through the input-settings readers: nothing throws, and what was read comes
// back the same after a write and a second read.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto document = nlohmann::json::parse(data, data + size, nullptr, false);

  const auto preferences = read_ui_preferences(document);
  const auto again = read_ui_preferences(write_ui_preferences(preferences));
  // A NaN volume never compares equal; the reader never takes one.
  if (!(again == preferences)) __builtin_trap();

  const auto pointer = read_pointer_settings(document);
  if (read_pointer_settings(write_pointer_settings(pointer)) != pointer) __builtin_trap();

  PadKeyMap pads;
  read_input_mappings(document, pads);
  PadKeyMap round;
  read_input_mappings(write_input_mappings(PadKeyMap{}, pads), round);
  if (round != compacted(pads)) __builtin_trap();

  (void)read_keyboard_mode(document);
  (void)read_swap_ports(document);
  return 0;
}
