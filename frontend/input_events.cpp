/*
 * Feeds the host's keyboard, mouse and gamepads to the running machine. Events arrive one by one
 * and change state kept in `input`, such as the gathered mouse motion, the open gamepads and the
 * capture flag. A separate update reads the keyboard, pads and pointer as they are now, joins them
 * with the port settings into one set of sources and passes it to the session's input block. Mouse
 * capture links the two: events toggle it, and the update ends it once its conditions fail.
 */
#include <SDL3/SDL.h>

#include "defs/ui_language.hpp"
#include "frontend/frontend_messages.hpp"
#include "frontend/host_input.hpp"
#include "frontend/window_app.hpp"

namespace plena::frontend {

bool WindowApp::mouse_can_be_captured() const {
  const std::optional<std::uint32_t> port = mouse_port();
  const std::vector<std::uint8_t> kinds = port_device_kinds();
  // The port is an index from 0 into the device kinds; no port, or one past the list, means no
  // capture.
  return port && *port < kinds.size() && mouse_capturable(kinds[*port]);
}

void WindowApp::mouse_capture(bool on) {
  if (on == input.mouse_captured()) return;
  // Without a window there is no SDL mode to change, so the flag is cleared even when capture was
  // asked for.
  if (!window) {
    input.set_mouse_captured(false);
    return;
  }
  if (on && !mouse_can_be_captured()) return;
  if (!SDL_SetWindowRelativeMouseMode(window, on)) {
    logger.log(LogLevel::warn, fmt::runtime(msg::mouse_capture_failed), on ? "capturar" : "soltar", SDL_GetError());
    return;
  }
  // Set only after SDL agrees, so that the flag follows the window's mode; a failed release leaves
  // it on, and the next update tries again while the reason lasts.
  input.set_mouse_captured(on);
  show_status(std::string(current_ui_text(on ? UiText::input_mouse_captured : UiText::input_mouse_released)));
}

void WindowApp::handle_input_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_EVENT_KEY_DOWN: handle_key_down(event.key); break;
    case SDL_EVENT_KEY_UP: handle_key_up(event.key); break;
    case SDL_EVENT_MOUSE_MOTION: input.add_mouse_motion(event.motion.xrel, event.motion.yrel); break;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
      if (event.button.button == SDL_BUTTON_MIDDLE && mouse_can_be_captured()) mouse_capture(!input.mouse_captured());
      break;
    case SDL_EVENT_GAMEPAD_ADDED:
      if (const auto name = input.add_gamepad(event.gdevice.which)) {
        show_status(format_text(current_ui_text(UiText::gamepad_connected), *name));
      }
      break;
    case SDL_EVENT_GAMEPAD_REMOVED: input.remove_gamepad(event.gdevice.which); break;
    case SDL_EVENT_WINDOW_FOCUS_LOST:
      end_turbo();
      mouse_capture(false);
      break;
    default: break;
  }
}

void WindowApp::update_machine_input() {
  const std::span<const config::GamepadSample> pads = input.sample_gamepads();
  const bool capturing = ui && ui->input_state.open && ui->input_state.capturing;
  int count = 0;
  const bool* state = SDL_GetKeyboardState(&count);
  const std::span<const bool> keyboard = state != nullptr && count > 0
                                             ? std::span<const bool>(state, static_cast<std::size_t>(count))
                                             : std::span<const bool>();
  const bool ui_keyboard = ui_wants_keyboard();
  const bool ui_mouse = ui_wants_mouse();
  if (capturing && ui) ui->input_state.capture_key(keyboard, pads);

  // Release check: the device went, the window went to the background, or the drawn
  // interface took the keyboard or the mouse.
  if (input.mouse_captured()) {
    const bool active =
        chrome ? chrome->is_active() : window && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    if (!mouse_can_be_captured() || !active || ui_keyboard || ui_mouse) mouse_capture(false);
  }

  const std::vector<std::uint8_t> kinds = port_device_kinds();
  InputPassSources sources;
  sources.keyboard_port = keyboard_port;
  sources.joystick_ports = joystick_ports;
  sources.port_kinds = kinds;
  sources.mouse_port = mouse_port();
  sources.capturing = capturing;
  // The empty span withholds the key state from the pass while the interface is typing;
  // capture_key above still gets the full state.
  sources.keyboard = ui_keyboard ? std::span<const bool>() : keyboard;
  sources.keyboard_map = host_keyboard_map ? &*host_keyboard_map : nullptr;
  sources.resolved_pad_keys = resolved_pad_keys ? &*resolved_pad_keys : nullptr;
  sources.pad_keys = &pad_key_sets;
  sources.mappings = &preferences.input;
  sources.bindings = &preferences.shortcuts;
  sources.pointer = &preferences.pointer;
  sources.picture = picture_layout;
  float x = 0;
  float y = 0;
  sources.mouse.buttons = SDL_GetMouseState(&x, &y);
  if (!input.mouse_captured() && window && SDL_GetMouseFocus() == window && !ui_mouse)
    sources.mouse.position = std::pair{x, y};
  if (!session) {
    // Motion left to pile up here would reach the next session as one jump.
    input.drop_mouse_motion();
    return;
  }
  input.pass(sources, session->input_block, session->input_mutex, host_keyboard_map ? &*host_keyboard_map : nullptr);
}

}  // namespace plena::frontend
