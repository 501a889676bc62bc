#pragma once
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "defs/keyboard_layout.hpp"

namespace plena {

// The keys held together in one frame. With two keys, key1 is the shift-type key and key2
// the main key. Names are views into the layout's constant tables.
struct KeyCombo {
  std::string_view key1;
  std::string_view key2;

  std::string_view main_key() const noexcept { return key2.empty() ? key1 : key2; }
  bool operator==(const KeyCombo&) const = default;
};

// One item of a typed sequence: frames with every typed key released, then one frame with
// the combination pressed.
struct KeyPress {
  KeyCombo keys;
  std::uint32_t wait = 0;
  // Typed in the keyboard's extended mode (the Spectrum's E mode), which the machine is put
  // in before the key.
  bool extended = false;
  bool operator==(const KeyPress&) const = default;
};

// A named combination a caller lets the text spell out, such as "{down}".
struct KeyToken {
  std::string_view text;
  KeyCombo keys;
};

// The character at one byte position of a UTF-8 text, as the layout types it.
struct KeyMatch {
  KeyCombo keys;
  bool found = false;
  std::uint64_t consumed = 0;
  bool skip = false;  // ignored, and not a character without a key
};

// Free text as key presses, and how many of its characters have no key on the machine.
struct KeySequence {
  std::vector<KeyPress> keys;
  std::uint64_t skipped = 0;
};

// The first entry of the layout's character table for the code point, or null.
const LayoutCharacter* find_layout_character(const KeyboardLayout& layout, char32_t code_point);

// The layout's entry for a character typed in its extended mode, or null.
const LayoutCharacter* find_extended_character(const KeyboardLayout& layout, char32_t code_point);

// Whether the machine's typing of a text types the character: from the layout's character
// table or in its extended mode.
bool typed_by_machine(const KeyboardLayout& layout, char32_t code_point);

// The layout's editing key for a control character (`typed_delete`, the cursor keys), or null.
const LayoutCharacter* find_editing_key(const KeyboardLayout& layout, char32_t code_point);

// The caller guarantees that the position lies inside the text. A control character that
// names an editing key of the layout gives that key.
KeyMatch match_key_token(std::string_view text, std::size_t position, const KeyboardLayout& layout);

// Lenient conversion for text a user types: characters without a key are counted, not
// refused. The first press does not wait.
KeySequence text_to_keys(std::string_view text, const KeyboardLayout& layout);

// Strict conversion of a text into key presses: the first character without a key fails
// the whole text with "no se puede tipear '{}'". The first press waits 8 frames.
std::expected<std::vector<KeyPress>, std::string> parse_typed_text(std::string_view text, const KeyboardLayout& layout,
                                                                   std::span<const KeyToken> tokens);

// Each press held for `frames` consecutive frames (0 counts as 1), with at least
// `minimum_wait` released frames before it.
std::vector<KeyPress> hold_keys(std::span<const KeyPress> presses, std::uint32_t frames, std::uint32_t minimum_wait);

// The presses for a typist paced by whoever reads the keyboard, which counts no frames before
// a key: every wait goes, but a key repeated straight after itself waits one frame, since the
// typist takes entries of one combination without a wait for one key held longer.
std::vector<KeyPress> plain_presses(std::vector<KeyPress> presses);

}  // namespace plena
