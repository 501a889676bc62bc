#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace plena {

// One key of a machine keyboard; its position in `KeyboardLayout::keys` is its
// key number, the bit index of the key in the input state.
struct LayoutKey {
  std::string_view name;  // lower case, unique in the layout
  std::string_view label;
  std::uint8_t row = 0;
  std::uint8_t column = 0;
};

// A typable character and the one or two keys held together to produce it.
struct LayoutCharacter {
  char32_t code_point = 0;
  std::string_view first_key;
  std::string_view second_key;  // empty for a single key
};

// Control characters that stand in a typed text for the editing keys, which type no
// character of their own: a text can then correct itself as a person does, each key in its
// turn. They are the codes an MSX gives for those keys.
inline constexpr char32_t typed_delete = 0x08;  // deletes the character left of the cursor
inline constexpr char32_t typed_cursor_right = 0x1C;
inline constexpr char32_t typed_cursor_left = 0x1D;
inline constexpr char32_t typed_cursor_up = 0x1E;
inline constexpr char32_t typed_cursor_down = 0x1F;

struct KeyboardLayout {
  std::string_view id;
  std::uint8_t rows = 0;
  std::uint8_t columns = 0;
  std::span<const LayoutKey> keys;
  std::span<const LayoutCharacter> characters;
  // The editing keys a typed text names by the control characters above. Apart from the
  // characters: a program's text never holds them.
  std::span<const LayoutCharacter> editing_keys;
  // Characters typed in the keyboard's extended mode (the Spectrum's E mode): each entry's
  // keys once the machine's editor is in that mode.
  std::span<const LayoutCharacter> extended_characters = {};
};

// Built-in layouts: zx-spectrum, zx81, jupiter-ace, amstrad-cpc, gx4000, msx-int,
// msx-jp. Exact, case-sensitive comparison; the pointers stay valid for the run.
const KeyboardLayout* find_keyboard_layout(std::string_view id);
std::span<const KeyboardLayout> keyboard_layouts();

std::optional<std::size_t> find_key_index(const KeyboardLayout& layout, std::string_view name);

}  // namespace plena
