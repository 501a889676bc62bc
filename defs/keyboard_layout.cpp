/*
 * Joins the key and character tables into one record for each keyboard and looks up layouts by id
 * and keys by name, both with a linear search.
 */
#include "defs/keyboard_layout.hpp"

#include <array>

#include "defs/keyboard_tables.hpp"

namespace plena {

namespace {

namespace t = keyboard_tables;

// The gx4000 has pads and a pause key only, so its character and editing lists are empty. Entries
// that stop before the last field get an empty extended list.
constexpr std::array<KeyboardLayout, 7> layouts{{
    {"zx-spectrum", 8, 5, t::zx_spectrum_keys, t::zx_spectrum_characters, t::zx_spectrum_editing_keys,
     t::zx_spectrum_extended_characters},
    {"zx81", 8, 5, t::zx81_keys, t::zx81_characters, t::zx81_editing_keys},
    {"jupiter-ace", 8, 5, t::jupiter_ace_keys, t::jupiter_ace_characters, t::jupiter_ace_editing_keys},
    {"amstrad-cpc", 10, 8, t::amstrad_cpc_keys, t::amstrad_cpc_characters, t::amstrad_cpc_editing_keys},
    {"gx4000", 10, 8, t::gx4000_keys, {}, {}},
    {"msx-int", 11, 8, t::msx_int_keys, t::msx_int_characters, t::msx_editing_keys},
    {"msx-jp", 11, 8, t::msx_jp_keys, t::msx_jp_characters, t::msx_editing_keys},
}};

}  // namespace

std::span<const KeyboardLayout> keyboard_layouts() { return layouts; }

const KeyboardLayout* find_keyboard_layout(std::string_view id) {
  for (const auto& layout : layouts) {
    if (layout.id == id) return &layout;
  }
  return nullptr;
}

std::optional<std::size_t> find_key_index(const KeyboardLayout& layout, std::string_view name) {
  // An empty name stands for no second key, so it must not match any entry.
  if (name.empty()) return std::nullopt;
  for (std::size_t i = 0; i < layout.keys.size(); ++i) {
    if (layout.keys[i].name == name) return i;
  }
  return std::nullopt;
}

}  // namespace plena
