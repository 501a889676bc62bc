/*
 * Checks that sample_gamepad copies button and axis state as SDL reports it, using a virtual
 * gamepad in place of real hardware. The device is attached, opened, given one pressed button and
 * one moved axis, sampled, and then closed and detached before SDL_Quit.
 */
#include <SDL3/SDL.h>

#include <gtest/gtest.h>

#include "config/sdl_gamepad.hpp"

namespace plena::config {
namespace {

TEST(SdlGamepad, AVirtualGamepadIsSampledAsSdlReportsIt) {
  ASSERT_TRUE(SDL_Init(SDL_INIT_GAMEPAD)) << SDL_GetError();
  SDL_VirtualJoystickDesc desc;
  SDL_INIT_INTERFACE(&desc);
  desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
  desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
  desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
  // One bit per button, all set, so that SDL maps the whole range; the axis mask works the same
  // way.
  desc.button_mask = (1u << SDL_GAMEPAD_BUTTON_COUNT) - 1;
  desc.axis_mask = (1u << SDL_GAMEPAD_AXIS_COUNT) - 1;
  desc.name = "mando de prueba";
  const SDL_JoystickID id = SDL_AttachVirtualJoystick(&desc);
  ASSERT_NE(id, 0u) << SDL_GetError();
  SDL_Gamepad* gamepad = SDL_OpenGamepad(id);
  ASSERT_NE(gamepad, nullptr) << SDL_GetError();
  SDL_Joystick* joystick = SDL_GetGamepadJoystick(gamepad);
  ASSERT_TRUE(SDL_SetJoystickVirtualButton(joystick, SDL_GAMEPAD_BUTTON_DPAD_UP, true));
  ASSERT_TRUE(SDL_SetJoystickVirtualAxis(joystick, SDL_GAMEPAD_AXIS_LEFTX, -20000));
  // SDL applies virtual button and axis values at the next update, so sampling before this call
  // would read the old state.
  SDL_UpdateGamepads();

  const auto sample = sample_gamepad(gamepad);
  // Index 11 is SDL_GAMEPAD_BUTTON_DPAD_UP.
  for (int i = 0; i < gamepad_button_count; ++i) EXPECT_EQ(sample.buttons[i], i == 11 ? 1 : 0) << i;
  EXPECT_EQ(sample.axes[0], -20000);
  for (int i = 1; i < gamepad_axis_count; ++i) EXPECT_EQ(sample.axes[i], 0) << i;

  const auto none = sample_gamepad(nullptr);
  EXPECT_EQ(none.buttons, GamepadSample{}.buttons);
  EXPECT_EQ(none.axes, GamepadSample{}.axes);

  SDL_CloseGamepad(gamepad);
  SDL_DetachVirtualJoystick(id);
  SDL_Quit();
}

}  // namespace
}  // namespace plena::config
