/*
 * Routes the window's key presses and releases. A press goes to the first taker in a fixed order:
 * the focus key, a matching hotkey, then a fixed key when the machine has no keyboard map, or else
 * the machine's keyboard.
 */
#include <algorithm>

#include <SDL3/SDL.h>

#include "defs/ui_language.hpp"
#include "frontend/host_input.hpp"
#include "frontend/media_drives.hpp"
#include "frontend/window_app.hpp"

namespace plena::frontend {

void WindowApp::handle_key_down(const SDL_KeyboardEvent& key) {
  if (key.repeat) return;
  // The input editor reads the keyboard state itself while it picks a key.
  if (ui && ui->input_state.capturing) return;
  const std::uint16_t scancode = static_cast<std::uint16_t>(key.scancode);
  if (scancode == config::focus_key_scancode(window_settings.preferences().shortcuts.focus_key)) {
    machine_input_.toggle_keyboard();
    host_window_.update_title(title_text());
    return;
  }
  const bool joystick_only = machine_input_.has_keyboard_map() && machine_input_.keyboard_focus();
  if (const auto action = match_hotkey(window_settings.preferences().shortcuts, scancode, key.mod, joystick_only)) {
    run_hotkey(*action);
    host_window_.update_title(title_text());
    return;
  }
  if (!machine_input_.has_keyboard_map()) {
    run_fixed_key(fixed_key(key.key, hotkey_modifiers(key.mod).ctrl));
    return;
  }
  machine_input_.key_down(key);
}

void WindowApp::handle_key_up(const SDL_KeyboardEvent& key) {
  machine_input_.key_up(static_cast<std::uint16_t>(key.scancode));
  const auto turbo =
      window_settings.preferences().shortcuts.chords[static_cast<std::size_t>(config::HotkeyAction::turbo)];
  // Only the scancode is compared: the chord's modifiers may already be up when its key is let go,
  // and turbo must still end.
  if (pace_.turbo_held() && key.scancode == turbo.scancode) pace_.end_turbo();
}

}  // namespace plena::frontend
