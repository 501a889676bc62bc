#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plena::config {

// One PC key of a host layout and the one or two machine keys (ids of the machine's
// keyboard layout) it stands for.
struct HostKeyRow {
  std::uint16_t scancode = 0;
  std::string_view key1;
  std::string_view key2;
  bool by_character = false;         // in character mode read through the character it types
  bool shift_key = false;            // in character mode only beside a key read by position
  bool character_mode_only = false;  // ignored in position mode
};

// What the keys help shows for a less obvious key: the PC side is an interface text (or a
// literal), the machine side a fixed text.
struct KeyLegend {
  std::uint16_t text_id = 0;
  bool use_text = false;
  std::string_view literal;
  std::string_view machine;
};

// The PC keyboard map of one machine keyboard.
struct HostKeyboardLayout {
  std::string_view id;
  std::span<const HostKeyRow> rows;
  std::span<const KeyLegend> legends;
};

// The built-in map for a machine keyboard id (exact comparison), or null.
const HostKeyboardLayout* host_keyboard_layout(std::string_view id) noexcept;
std::span<const HostKeyboardLayout> host_keyboard_layouts() noexcept;

// The legends as (PC side, machine side), the PC side in the current interface language.
std::vector<std::pair<std::string, std::string>> build_key_legend(const HostKeyboardLayout& layout);

}  // namespace plena::config
