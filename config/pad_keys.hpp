#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/input_source.hpp"
#include "defs/keyboard_layout.hpp"

namespace plena::config {

// A 256-bit set of machine keys: bit k (byte k / 8) is key k of the keyboard layout.
using MachineKeySet = std::array<std::uint8_t, 32>;

// Sets key `index` in the set; an index past its 256 keys sets nothing.
inline void set_machine_key(MachineKeySet& set, std::uint64_t index) noexcept {
  if (index < set.size() * 8) set[index / 8] |= static_cast<std::uint8_t>(1u << (index % 8));
}

// A gamepad control that presses one or two machine keys (layout key ids) instead of
// acting as a joystick control.
struct PadKeyEntry {
  InputSource control;
  std::string key1;
  std::string key2;

  bool in_use() const noexcept { return control.kind != InputSourceKind::none && (!key1.empty() || !key2.empty()); }
  bool operator==(const PadKeyEntry&) const = default;
};

inline constexpr std::size_t pad_key_entry_count = 8;
inline constexpr std::size_t pad_key_gamepad_count = 4;

using PadKeySet = std::array<PadKeyEntry, pad_key_entry_count>;

// An in-use entry with its keys looked up in the machine's layout, ready for the frame.
struct ResolvedPadKey {
  std::uint64_t gamepad = 0;
  InputSource control;
  std::uint64_t key_index1 = 0;
  bool has_key1 = false;
  std::uint64_t key_index2 = 0;
  bool has_key2 = false;
};

// The pad keys of the four gamepads; all entries empty by default.
struct PadKeyMap {
  std::array<PadKeySet, pad_key_gamepad_count> sets{};

  // The machine keys pressed this frame through pad keys of sampled gamepads.
  static MachineKeySet pressed_keys(std::span<const ResolvedPadKey> resolved,
                                    std::span<const GamepadSample> samples) noexcept;
  // Takes the in-use controls out of the samples so they stop acting as joystick
  // controls; an axis keeps its other direction.
  static void mask_controls(const PadKeyMap& map, std::span<GamepadSample> samples) noexcept;

  bool operator==(const PadKeyMap&) const = default;
};

// Every in-use entry at least one of whose key ids the layout has, gamepad by gamepad.
std::vector<ResolvedPadKey> resolve_pad_keys(const PadKeyMap& map, const KeyboardLayout& layout);

// Overlays the "pad_keys" of a layer's "input" object onto `map`: each entry that reads
// whole replaces the entry of its number; anything malformed is skipped.
void read_input_mappings(const nlohmann::json& input, PadKeyMap& map);
// {"pad_keys": {...}} with the entries of `edited` that differ from `loaded`, or {}.
nlohmann::json write_input_mappings(const PadKeyMap& loaded, const PadKeyMap& edited);

// How host keys reach the machine keyboard: by their place, or by the character typed.
enum class KeyboardMode : std::uint8_t { position = 0, character = 1 };

std::optional<KeyboardMode> read_keyboard_mode(const nlohmann::json& input);
std::optional<bool> read_swap_ports(const nlohmann::json& input);

}  // namespace plena::config
