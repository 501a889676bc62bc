/*
 * Words the hotkey table for display, looking the texts up again on every call and storing nothing
 * in between. A chord becomes its modifier words followed by the key's text, and the key's text is
 * sought in three steps: the table of own words, then the name function passed in, then the bare
 * number. Action and focus key labels are plain lookups by enum value, which give an empty string
 * past their table.
 */
#include "config/hotkey_text.hpp"

#include <array>
#include <optional>
#include <utility>

#include "defs/ui_language.hpp"

namespace plena::config {

namespace {

// Indexed by the value of HotkeyAction, so the order must follow the enum: entry 2 is the text of
// open, entry 3 that of load_state. A list that is too short still compiles and leaves
// value-initialized entries at its end, so a new action needs its text added here at the matching
// position.
constexpr std::array<UiText, hotkey_action_count> action_texts = {UiText::keys_show_hide_menu,
                                                                  UiText::save_state,
                                                                  UiText::keys_open_file,
                                                                  UiText::load_state,
                                                                  UiText::reset,
                                                                  UiText::power_cycle,
                                                                  UiText::pause,
                                                                  UiText::advance_frame,
                                                                  UiText::keys_step_back,
                                                                  UiText::keys_next_in_list,
                                                                  UiText::keys_previous_in_list,
                                                                  UiText::screenshot,
                                                                  UiText::keys_next_joystick_port_1,
                                                                  UiText::keys_next_joystick_port_2,
                                                                  UiText::swap_ports,
                                                                  UiText::keys_full_screen,
                                                                  UiText::paste_text,
                                                                  UiText::turbo_while_held,
                                                                  UiText::mute,
                                                                  UiText::volume_up,
                                                                  UiText::volume_down,
                                                                  UiText::play_or_stop_tape,
                                                                  UiText::copy_image};

// Indexed by the value of FocusKey, as is the notes table after it; both must keep the enum's
// order.
constexpr std::array<UiText, focus_key_count> focus_key_texts = {
    UiText::keys_scroll_lock, UiText::keys_print_screen, UiText::keys_menu, UiText::keys_pause, UiText::keys_end};
// The notes after menu, pause and end; the first two keys have none.
constexpr std::array<std::optional<UiText>, focus_key_count> focus_key_notes = {
    std::nullopt, std::nullopt, UiText::keys_application_key, UiText::keys_warning_break,
    UiText::keys_warning_machine_key};

// Keys whose name the program words itself, so they read alike in every language: those
// with a word of their own in the interface's texts.
constexpr std::array<std::pair<std::uint16_t, UiText>, 20> own_key_texts = {{
    {40, UiText::input_enter},        {42, UiText::keys_backspace},    {44, UiText::input_space},
    {70, UiText::keys_print_screen},  {71, UiText::keys_scroll_lock},  {72, UiText::keys_pause},
    {73, UiText::key_insert},         {76, UiText::input_delete},      {77, UiText::keys_end},
    {101, UiText::keys_menu},         {79, UiText::input_right_arrow}, {80, UiText::input_left_arrow},
    {81, UiText::input_down_arrow},   {82, UiText::input_up_arrow},    {224, UiText::input_left_ctrl},
    {225, UiText::input_left_shift},  {226, UiText::input_left_alt},   {228, UiText::input_right_ctrl},
    {229, UiText::input_right_shift}, {230, UiText::input_right_alt},
}};

}  // namespace

// The own words come first, so the name function is never asked about a scancode in that table.
// Scancodes 227 and 231 count as modifiers elsewhere but have no entry, so they go on to the name
// function.
std::string key_text(std::uint16_t scancode, ScancodeNameFn names) {
  for (const auto& [key, text] : own_key_texts) {
    if (key == scancode) return std::string(current_ui_text(text));
  }
  // A null function is allowed and counts as an empty name, which leads to the numbered text at
  // the end.
  const auto name = names != nullptr ? names(scancode) : std::string_view{};
  // The keypad's keys: the interface's word for the keypad around the key's own sign.
  if (constexpr std::string_view keypad = "Keypad "; name.starts_with(keypad) && name.size() > keypad.size()) {
    // Never empty, because the condition asks for more than the prefix: "Keypad 7" leaves "7",
    // while a bare "Keypad " is returned whole further down. "Keypad Enter" leaves "Enter", which
    // is swapped for the interface's own word so that it matches the main Enter key.
    const std::string_view sign = name.substr(keypad.size());
    return format_text(current_ui_text(UiText::key_keypad),
                       sign == "Enter" ? current_ui_text(UiText::input_enter) : sign);
  }
  if (!name.empty()) return std::string(name);
  return format_text(current_ui_text(UiText::input_key_number), scancode);
}

// The scancode is tested before the modifiers, so an unbound chord reads as unassigned even if its
// modifier flags are set. The modifiers come in a fixed order: with ctrl and shift set, the Ctrl
// word, the Shift word and the key's text are joined by plus signs.
std::string chord_text(const KeyChord& chord, ScancodeNameFn names) {
  if (chord.scancode == 0) return std::string(current_ui_text(UiText::input_unassigned));
  std::string text;
  // The parentheses matter: the inner += yields `text` itself, so the plus sign is appended to it
  // after the word.
  if (chord.ctrl) (text += current_ui_text(UiText::input_ctrl)) += '+';
  if (chord.alt) text += "Alt+";  // the same word in every language
  if (chord.shift) (text += current_ui_text(UiText::input_shift)) += '+';
  return text + key_text(chord.scancode, names);
}

// The index is checked because callers may cast a plain row number to the enum; 23 is one past the
// last action and gives an empty label.
std::string hotkey_action_label(HotkeyAction action) {
  const auto index = static_cast<std::size_t>(action);
  return index < action_texts.size() ? std::string(current_ui_text(action_texts[index])) : std::string();
}

std::string focus_key_label(FocusKey key) {
  const auto index = static_cast<std::size_t>(key);
  return index < focus_key_texts.size() ? std::string(current_ui_text(focus_key_texts[index])) : std::string();
}

// Starts from the plain label and adds a space and the note where there is one: menu (2) gets its
// note, scroll_lock (0) stays as the label alone.
std::string focus_key_option_text(FocusKey key) {
  auto text = focus_key_label(key);
  const auto index = static_cast<std::size_t>(key);
  // The size is tested before the element is read, so a value past the table gets no note and the
  // result stays as empty as its label.
  if (index < focus_key_notes.size() && focus_key_notes[index]) {
    (text += ' ') += current_ui_text(*focus_key_notes[index]);
  }
  return text;
}

}  // namespace plena::config
