#include "config/hotkey_text.hpp"

#include <array>
#include <utility>

#include "defs/ui_language.hpp"

namespace plena::frontend {

namespace {

constexpr std::uint16_t text_ctrl = 247;
constexpr std::uint16_t text_shift = 248;
constexpr std::uint16_t text_unassigned = 283;
constexpr std::uint16_t text_key_number = 284;

constexpr std::array<std::uint16_t, hotkey_action_count> action_texts = {
    118, 11, 119, 12, 62, 63, 60, 78, 122, 125, 126, 18, 127, 128, 81, 120, 21, 463, 67, 69, 70, 464, 20};

constexpr std::array<std::uint16_t, focus_key_count> focus_key_texts = {132, 133, 134, 135, 136};
// The notes after menu, pause and end; the first two keys have none.
constexpr std::array<std::uint16_t, focus_key_count> focus_key_notes = {0, 0, 137, 138, 139};

// Keys whose name the program words itself, so they read alike in every language.
constexpr std::array<std::pair<std::uint16_t, std::uint16_t>, 12> own_key_texts = {{
    {40, 251},
    {44, 250},
    {79, 240},
    {80, 239},
    {81, 238},
    {82, 237},
    {224, 243},
    {225, 245},
    {226, 241},
    {228, 244},
    {229, 246},
    {230, 242},
}};

}  // namespace

std::string key_text(std::uint16_t scancode, ScancodeNameFn names) {
  for (const auto& [key, text] : own_key_texts) {
    if (key == scancode) return std::string(current_ui_text(text));
  }
  const auto name = names != nullptr ? names(scancode) : std::string_view{};
  if (!name.empty()) return std::string(name);
  return format_text(current_ui_text(text_key_number), scancode);
}

std::string chord_text(const KeyChord& chord, ScancodeNameFn names) {
  if (chord.scancode == 0) return std::string(current_ui_text(text_unassigned));
  std::string text;
  if (chord.ctrl) (text += current_ui_text(text_ctrl)) += '+';
  if (chord.alt) text += "Alt+";  // the same word in every language
  if (chord.shift) (text += current_ui_text(text_shift)) += '+';
  return text + key_text(chord.scancode, names);
}

std::string hotkey_action_label(HotkeyAction action) {
  const auto index = static_cast<std::size_t>(action);
  return index < action_texts.size() ? std::string(current_ui_text(action_texts[index])) : std::string();
}

std::string focus_key_label(FocusKey key) {
  const auto index = static_cast<std::size_t>(key);
  return index < focus_key_texts.size() ? std::string(current_ui_text(focus_key_texts[index])) : std::string();
}

std::string focus_key_option_text(FocusKey key) {
  auto text = focus_key_label(key);
  const auto index = static_cast<std::size_t>(key);
  if (index < focus_key_notes.size() && focus_key_notes[index] != 0) {
    (text += ' ') += current_ui_text(focus_key_notes[index]);
  }
  return text;
}

}  // namespace plena::frontend
