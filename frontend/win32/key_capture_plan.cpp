/*
 * Turns raw key messages and gamepad samples into changes of the pending capture. A key press is
 * first translated to a scancode through two lookup tables, then goes to the hotkey bindings or to
 * the editor's row, depending on the page shown; gamepad samples go straight to the editor. Both
 * capture functions report the end of the capture from editor.capturing, the state they share.
 */
#include "frontend/win32/key_capture_plan.hpp"

#include <array>

namespace plena::frontend::win32 {

namespace {
constexpr std::uint8_t escape_scan_code = 1;

// Set 1 without the extended flag, 0 to 88; 69 reads as Pause, as Windows reports it.
// clang-format off
constexpr std::array<std::uint8_t, 89> plain_keys = {
    0,   41,  30,  31,  32,  33,  34,  35,  //
    36,  37,  38,  39,  45,  46,  42,  43,  //
    20,  26,  8,   21,  23,  28,  24,  12,  //
    18,  19,  47,  48,  40,  224, 4,   22,  //
    7,   9,   10,  11,  13,  14,  15,  51,  //
    52,  53,  225, 49,  29,  27,  6,   25,  //
    5,   17,  16,  54,  55,  56,  229, 85,  //
    226, 44,  57,  58,  59,  60,  61,  62,  //
    63,  64,  65,  66,  67,  72,  71,  95,  //
    96,  97,  86,  92,  93,  94,  87,  89,  //
    90,  91,  98,  99,  0,   0,   100, 68,  //
    69,
};
// clang-format on

struct ExtendedKey {
  std::uint8_t scan_code;
  std::uint8_t scancode;
};
// The extended flag selects another key for the same scan code: 28 gives 40 from plain_keys but 88
// from here. An extended code that is not listed yields 0.
constexpr std::array<ExtendedKey, 19> extended_keys = {{
    {28, 88}, {29, 228}, {53, 84}, {55, 70}, {56, 230}, {69, 83}, {71, 74},  {72, 82},  {73, 75},  {75, 80},
    {77, 79}, {79, 77},  {80, 81}, {81, 78}, {82, 73},  {83, 76}, {91, 227}, {92, 231}, {93, 101},
}};
}  // namespace

std::uint16_t scancode_of_key_message(std::uint8_t scan_code, bool extended) noexcept {
  if (!extended) return scan_code < plain_keys.size() ? plain_keys[scan_code] : 0;
  for (const ExtendedKey& key : extended_keys) {
    if (key.scan_code == scan_code) return key.scancode;
  }
  return 0;
}

UiText capture_prompt_text(const config::InputEditor& editor) noexcept {
  if (editor.hotkeys_page) return UiText::input_chord_prompt;
  return editor.device >= config::keyboard_set_count ? UiText::input_gamepad_prompt : UiText::input_key_prompt;
}

bool capture_key_press(config::InputEditor& editor, std::uint8_t scan_code, bool extended, HeldModifiers held) {
  // Tested before the translation, so that Esc cancels instead of being offered as key 41, its
  // entry in plain_keys.
  if (scan_code == escape_scan_code && !extended) {
    editor.capturing = false;
    return true;
  }
  const std::uint16_t key = scancode_of_key_message(scan_code, extended);
  if (editor.hotkeys_page) {
    // A key of 0 would unbind the row rather than bind it.
    if (editor.capturing && key != 0 && editor.row < config::hotkey_action_count &&
        editor.bindings.set(static_cast<config::HotkeyAction>(editor.row),
                            config::KeyChord{key, held.ctrl, held.alt, held.shift})) {
      editor.capturing = false;
    }
  } else if (key != 0) {
    // Whether the key was taken shows in editor.capturing, which the return below reads.
    editor.accepts({config::InputSourceKind::key, key});
  }
  return !editor.capturing;
}

bool capture_gamepad_poll(config::InputEditor& editor, std::span<const config::GamepadSample> samples) {
  editor.capture_key({}, samples);
  return !editor.capturing;
}

bool forwards_key_press(bool repeat, bool plain_ctrl, bool altgr_follows) noexcept {
  // For AltGr the Ctrl press has both flags true and is dropped; the Alt press after it has
  // plain_ctrl false and passes, as does a Ctrl pressed alone.
  return !repeat && !(plain_ctrl && altgr_follows);
}

}  // namespace plena::frontend::win32
