#pragma once
#include "config/input_source.hpp"

struct SDL_Gamepad;

namespace plena::config {

// The buttons and axes of one open gamepad as SDL last updated them; a null handle gives
// a sample of zeros. Only in the build with the window application.
GamepadSample sample_gamepad(SDL_Gamepad* gamepad) noexcept;

}  // namespace plena::config
