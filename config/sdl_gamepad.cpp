/*
 * Copies the button and axis state SDL holds for one gamepad into a plain sample, using each array
 * index directly as SDL's button or axis number.
 */
#include "config/sdl_gamepad.hpp"

#include <SDL3/SDL_gamepad.h>

namespace plena::config {

GamepadSample sample_gamepad(SDL_Gamepad* gamepad) noexcept {
  GamepadSample sample;
  if (gamepad == nullptr) return sample;
  for (int i = 0; i < gamepad_button_count; ++i) {
    sample.buttons[i] = SDL_GetGamepadButton(gamepad, static_cast<SDL_GamepadButton>(i)) ? 1 : 0;
  }
  for (int i = 0; i < gamepad_axis_count; ++i) {
    sample.axes[i] = SDL_GetGamepadAxis(gamepad, static_cast<SDL_GamepadAxis>(i));
  }
  return sample;
}

}  // namespace plena::config
