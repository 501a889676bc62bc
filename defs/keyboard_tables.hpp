#pragma once

// Key and character lists of the built-in keyboard layouts. Their sizes are
// part of the declarations so the layout table is built at compile time.

#include <array>

#include "defs/keyboard_layout.hpp"

namespace plena::keyboard_tables {

extern const std::array<LayoutKey, 40> zx_spectrum_keys;
extern const std::array<LayoutKey, 40> zx81_keys;
extern const std::array<LayoutKey, 40> jupiter_ace_keys;
extern const std::array<LayoutKey, 79> amstrad_cpc_keys;
extern const std::array<LayoutKey, 13> gx4000_keys;
extern const std::array<LayoutKey, 72> msx_int_keys;
extern const std::array<LayoutKey, 88> msx_jp_keys;

extern const std::array<LayoutCharacter, 89> zx_spectrum_characters;
extern const std::array<LayoutCharacter, 81> zx81_characters;
extern const std::array<LayoutCharacter, 97> jupiter_ace_characters;
extern const std::array<LayoutCharacter, 96> amstrad_cpc_characters;
extern const std::array<LayoutCharacter, 96> msx_int_characters;
extern const std::array<LayoutCharacter, 96> msx_jp_characters;

extern const std::array<LayoutCharacter, 8> zx_spectrum_extended_characters;
extern const std::array<LayoutCharacter, 5> zx_spectrum_editing_keys;
extern const std::array<LayoutCharacter, 5> zx81_editing_keys;
extern const std::array<LayoutCharacter, 5> jupiter_ace_editing_keys;
extern const std::array<LayoutCharacter, 5> amstrad_cpc_editing_keys;
extern const std::array<LayoutCharacter, 5> msx_editing_keys;

}  // namespace plena::keyboard_tables
