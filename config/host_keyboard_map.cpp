#include "config/host_keyboard_map.hpp"

#include <algorithm>

namespace plena::config {

namespace {

// An empty id, or one the machine lacks, resolves to nothing.
bool resolve(const KeyboardLayout& layout, std::string_view id, std::size_t& index) {
  if (id.empty()) return false;
  const auto found = find_key_index(layout, id);
  if (!found) return false;
  index = *found;
  return true;
}

HostKeyboardMap::KeyPair resolve_pair(const KeyboardLayout& layout, std::string_view id1, std::string_view id2) {
  HostKeyboardMap::KeyPair keys;
  keys.has_key1 = resolve(layout, id1, keys.key1);
  keys.has_key2 = resolve(layout, id2, keys.key2);
  return keys;
}

void press(MachineKeySet& set, const HostKeyboardMap::KeyPair& keys) noexcept {
  if (keys.has_key1) set_machine_key(set, keys.key1);
  if (keys.has_key2) set_machine_key(set, keys.key2);
}

bool down(std::span<const bool> host, std::uint16_t scancode) noexcept {
  return scancode < host.size() && host[scancode];
}

}  // namespace

HostKeyboardMap::HostKeyboardMap(const KeyboardLayout& machine, const HostKeyboardLayout& host) : machine_(&machine) {
  rows_.reserve(host.rows.size());
  for (const auto& source : host.rows) {
    Row row;
    row.scancode = source.scancode;
    row.keys = resolve_pair(machine, source.key1, source.key2);
    row.by_character = source.by_character;
    row.shift_key = source.shift_key;
    row.character_mode_only = source.character_mode_only;
    rows_.push_back(row);
    if (source.character_mode_only) character_only_.push_back(source.scancode);
  }
}

void HostKeyboardMap::set_mode(KeyboardMode mode) noexcept {
  mode_ = mode;
  held_count_ = 0;
}

void HostKeyboardMap::key_released(std::uint16_t scancode) noexcept {
  const auto end = std::remove_if(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(held_count_),
                                  [&](const Held& entry) { return entry.scancode == scancode; });
  held_count_ = static_cast<std::size_t>(end - held_.begin());
}

void HostKeyboardMap::key_event(std::uint16_t scancode, char32_t character, bool ctrl_combination) noexcept {
  if (mode_ != KeyboardMode::character) return;
  const auto row = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.scancode == scancode; });
  if (row != rows_.end() && !row->by_character) return;  // that key works by position
  key_released(scancode);

  Held entry;
  entry.scancode = scancode;
  if (ctrl_combination) {
    // Ctrl+letter reaches the machine by position, so the program sees its own control keys.
    if (row != rows_.end()) entry.keys = row->keys;
  } else if (character != 0) {
    const auto& characters = machine_->characters;
    const auto found = std::find_if(characters.begin(), characters.end(),
                                    [&](const LayoutCharacter& c) { return c.code_point == character; });
    if (found != characters.end()) {
      entry.keys = resolve_pair(*machine_, found->first_key, found->second_key);
      entry.typed = true;
    }
  }
  if (held_count_ == held_limit) {
    std::move(held_.begin() + 1, held_.end(), held_.begin());
    --held_count_;
  }
  held_[held_count_++] = entry;
}

MachineKeySet HostKeyboardMap::machine_keys(std::span<const bool> host) const noexcept {
  MachineKeySet set{};
  if (mode_ == KeyboardMode::position) {
    for (const auto& row : rows_) {
      if (row.character_mode_only || !down(host, row.scancode)) continue;
      press(set, row.keys);
    }
    return set;
  }
  // A shift row adds its key only to a key that goes by position (a control combination,
  // a key without a character): alone, or beside a typed character, the PC's Shift has
  // already done its work in the character the key typed, and pressed on the machine it
  // would change the characters the machine is typing for the person.
  bool typed = false;
  bool by_position = false;
  for (std::size_t i = 0; i < held_count_; ++i) {
    const auto& entry = held_[i];
    if (!down(host, entry.scancode)) continue;
    press(set, entry.keys);
    typed = typed || entry.typed;
    by_position = by_position || (!entry.typed && (entry.keys.has_key1 || entry.keys.has_key2));
  }
  for (const auto& row : rows_) {
    if (!down(host, row.scancode) || row.by_character || row.shift_key) continue;
    press(set, row.keys);
    by_position = true;
  }
  if (typed || !by_position) return set;
  for (const auto& row : rows_) {
    if (row.shift_key && down(host, row.scancode)) press(set, row.keys);
  }
  return set;
}

}  // namespace plena::config
