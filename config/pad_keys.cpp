/*
 * Lets gamepad controls press machine keys. Entries are read from JSON into a PadKeyMap,
 * resolve_pad_keys turns their key ids into indices of one layout, and pressed_keys tests the
 * resolved entries against a frame's samples. mask_controls zeroes the used controls in those
 * samples, so pressed_keys has to see them first. Edited entries go back to JSON as differences
 * from the loaded map.
 */
#include "config/pad_keys.hpp"

#include <fmt/format.h>

namespace plena::config {

namespace {

constexpr std::array<const char*, pad_key_gamepad_count> gamepad_names = {"gamepad-1", "gamepad-2", "gamepad-3",
                                                                          "gamepad-4"};

// "1".."8" with any leading zeros; 0, 9, "01x" and "" name no entry.
std::optional<std::size_t> entry_number(std::string_view name) {
  if (name.empty()) return std::nullopt;
  std::size_t value = 0;
  for (const char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
    // Leaving as soon as the value passes 8 keeps a long run of digits from overflowing: "12"
    // stops at 12, while "008" goes through as 8.
    if (value > pad_key_entry_count) return std::nullopt;
  }
  if (value == 0) return std::nullopt;
  return value;
}

// A missing "control" or "keys" keeps its empty default, so {} is a valid entry that is not in use
// and can clear one from an earlier layer. A malformed part rejects the whole entry.
std::optional<PadKeyEntry> read_entry(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  PadKeyEntry entry;
  if (const auto control = value.find("control"); control != value.end()) {
    if (!control->is_string()) return std::nullopt;
    const auto source = parse_input_source(control->get_ref<const std::string&>());
    // Entries are tested against gamepad samples, so a keyboard key cannot be their control.
    if (!source || source->kind == InputSourceKind::key) return std::nullopt;
    entry.control = *source;
  }
  if (const auto keys = value.find("keys"); keys != value.end()) {
    if (!keys->is_array() || keys->size() > 2) return std::nullopt;
    // Checks the element types before get, which would throw on anything but a string.
    for (const auto& key : *keys) {
      if (!key.is_string()) return std::nullopt;
    }
    if (keys->size() > 0) entry.key1 = (*keys)[0].get<std::string>();
    if (keys->size() > 1) entry.key2 = (*keys)[1].get<std::string>();
  }
  return entry;
}

}  // namespace

// The set is built anew for each call. Two controls on the same machine key hold it down while
// either is active.
MachineKeySet PadKeyMap::pressed_keys(std::span<const ResolvedPadKey> resolved,
                                      std::span<const GamepadSample> samples) noexcept {
  MachineKeySet set{};
  for (const auto& entry : resolved) {
    if (entry.gamepad >= samples.size()) continue;
    if (!gamepad_source_active(entry.control, samples[entry.gamepad])) continue;
    if (entry.has_key1) set_machine_key(set, entry.key_index1);
    if (entry.has_key2) set_machine_key(set, entry.key_index2);
  }
  return set;
}

// Works from the map and not the resolved list, so an in-use control is silenced even when the
// layout has neither of its keys.
void PadKeyMap::mask_controls(const PadKeyMap& map, std::span<GamepadSample> samples) noexcept {
  const std::size_t count = std::min(samples.size(), pad_key_gamepad_count);
  for (std::size_t gamepad = 0; gamepad < count; ++gamepad) {
    auto& sample = samples[gamepad];
    for (const auto& entry : map.sets[gamepad]) {
      if (!entry.in_use()) continue;
      const auto index = entry.control.index;
      switch (entry.control.kind) {
        case InputSourceKind::button:
          if (index < gamepad_button_count) sample.buttons[index] = 0;
          break;
        case InputSourceKind::axis_negative:
          // An entry for the negative half turns -5000 into 0 but leaves +5000 alone, so the other
          // direction still steers.
          if (index < gamepad_axis_count && sample.axes[index] <= 0) sample.axes[index] = 0;
          break;
        case InputSourceKind::axis_positive:
          if (index < gamepad_axis_count && sample.axes[index] >= 0) sample.axes[index] = 0;
          break;
        default: break;
      }
    }
  }
}

// The indices hold for this layout and this map; after a change to either, the list has to be
// resolved again.
std::vector<ResolvedPadKey> resolve_pad_keys(const PadKeyMap& map, const KeyboardLayout& layout) {
  std::vector<ResolvedPadKey> resolved;
  for (std::size_t gamepad = 0; gamepad < pad_key_gamepad_count; ++gamepad) {
    for (const auto& entry : map.sets[gamepad]) {
      if (!entry.in_use()) continue;
      ResolvedPadKey key;
      key.gamepad = gamepad;
      key.control = entry.control;
      if (!entry.key1.empty()) {
        // An id the layout lacks leaves its has_key flag false, and the entry's other key still
        // works.
        if (const auto index = find_key_index(layout, entry.key1)) {
          key.key_index1 = *index;
          key.has_key1 = true;
        }
      }
      if (!entry.key2.empty()) {
        if (const auto index = find_key_index(layout, entry.key2)) {
          key.key_index2 = *index;
          key.has_key2 = true;
        }
      }
      if (key.has_key1 || key.has_key2) resolved.push_back(key);
    }
  }
  return resolved;
}

void read_input_mappings(const nlohmann::json& input, PadKeyMap& map) {
  if (!input.is_object()) return;
  const auto pad_keys = input.find("pad_keys");
  if (pad_keys == input.end() || !pad_keys->is_object()) return;
  for (std::size_t gamepad = 0; gamepad < pad_key_gamepad_count; ++gamepad) {
    const auto set = pad_keys->find(gamepad_names[gamepad]);
    if (set == pad_keys->end() || !set->is_object()) continue;
    for (const auto& [name, value] : set->items()) {
      const auto number = entry_number(name);
      if (!number) continue;
      // File names count from 1 and the array from 0. "01" and "1" are the same entry; names come
      // in sorted order, so a readable "1" replaces what "01" gave.
      if (auto entry = read_entry(value)) map.sets[gamepad][*number - 1] = std::move(*entry);
    }
  }
}

nlohmann::json write_input_mappings(const PadKeyMap& loaded, const PadKeyMap& edited) {
  nlohmann::json pad_keys = nlohmann::json::object();
  for (std::size_t gamepad = 0; gamepad < pad_key_gamepad_count; ++gamepad) {
    nlohmann::json set = nlohmann::json::object();
    for (std::size_t i = 0; i < pad_key_entry_count; ++i) {
      const auto& entry = edited.sets[gamepad][i];
      // An entry whose keys were removed also differs from the loaded one, and is written with an
      // empty "keys" array.
      if (entry == loaded.sets[gamepad][i]) continue;
      nlohmann::json keys = nlohmann::json::array();
      // Empty ids are left out, so an entry with just key2 reads back with that id as key1 and
      // presses the same key.
      if (!entry.key1.empty()) keys.push_back(entry.key1);
      if (!entry.key2.empty()) keys.push_back(entry.key2);
      set[fmt::format("{}", i + 1)] = {{"control", input_source_text(entry.control)}, {"keys", std::move(keys)}};
    }
    if (!set.empty()) pad_keys[gamepad_names[gamepad]] = std::move(set);
  }
  if (pad_keys.empty()) return nlohmann::json::object();
  return {{"pad_keys", std::move(pad_keys)}};
}

// An absent, mistyped or unknown mode gives nullopt, which lets a caller tell "not set" from a
// real choice.
std::optional<KeyboardMode> read_keyboard_mode(const nlohmann::json& input) {
  if (!input.is_object()) return std::nullopt;
  const auto mode = input.find("keyboard_mode");
  if (mode == input.end() || !mode->is_string()) return std::nullopt;
  if (*mode == "position") return KeyboardMode::position;
  if (*mode == "character") return KeyboardMode::character;
  return std::nullopt;
}

std::optional<bool> read_swap_ports(const nlohmann::json& input) {
  if (!input.is_object()) return std::nullopt;
  const auto swap = input.find("swap_ports");
  // Needs a JSON boolean; 1 or "true" counts as not set.
  if (swap == input.end() || !swap->is_boolean()) return std::nullopt;
  return swap->get<bool>();
}

}  // namespace plena::config
