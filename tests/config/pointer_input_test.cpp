/*
 * Covers the path from mouse and gamepad to a machine's port. Pointer settings are read from JSON,
 * window positions are mapped to screen pixels, and PointerInput::motion turns one frame of host
 * input into port input for the device type in use. to_input_state then puts that into the form
 * the core gets. The accumulator keeps fractions and paddle positions between calls, so within a
 * test the order of the motion calls matters.
 */
#include <vector>

#include <gtest/gtest.h>

#include "config/pointer_input.hpp"

namespace plena::config {
namespace {

using nlohmann::json;

// The tests pass these as plain numbers, so they must agree with the device types that motion and
// to_input_state expect.
constexpr std::uint8_t joystick = 0, mouse = 1, paddles = 2, analog = 3, light_gun = 4;

PointerFrame captured_mouse(float dx, float dy) {
  PointerFrame frame;
  frame.active = true;
  frame.captured = true;
  frame.dx = dx;
  frame.dy = dy;
  return frame;
}

TEST(PointerSettingsJson, ForgivingRead) {
  struct Case {
    json value;
    PointerSettings settings;
  };
  // The fields are mouse port, mouse sensitivity, stick and stick sensitivity, by default 0, 100,
  // 0 and 100. A value that is not accepted, such as 120, 150.0 or port 7, leaves its field at the
  // default and raises no error.
  const Case cases[] = {
      {json::array(), {}},
      {{{"mouse_sensitivity", 120}}, {}},
      {{{"mouse_sensitivity", 400}, {"stick_sensitivity", 25}}, {0, 400, 0, 25}},
      {{{"mouse_sensitivity", 150.0}, {"stick_sensitivity", -25}}, {}},
      {{{"mouse_port", 7}}, {}},
      {{{"mouse_port", 4}}, {4, 100, 0, 100}},
      {{{"mouse_port", -1}}, {}},
      {{{"stick", "Right"}}, {}},
      {{{"stick", "right"}}, {0, 100, 1, 100}},
      {{{"stick", "none"}}, {0, 100, 2, 100}},
  };
  for (const auto& c : cases) EXPECT_EQ(read_pointer_settings(c.value), c.settings) << c.value;

  const PointerSettings custom{3, 50, 2, 200};
  EXPECT_EQ(write_pointer_settings(custom),
            (json{{"mouse_port", 3}, {"mouse_sensitivity", 50}, {"stick", "none"}, {"stick_sensitivity", 200}}));
  EXPECT_EQ(read_pointer_settings(write_pointer_settings(custom)), custom);
  // A stick number without a name is written as "left", the word for 0.
  EXPECT_EQ(write_pointer_settings({0, 100, 9, 100})["stick"], "left");
}

TEST(PointerPixel, PointsOnTheDrawnPictureOnly) {
  // A 320 by 240 picture drawn at (100, 50) in double size. Window x 739.9 gives (739.9 - 100) / 2
  // = 319.95 and so pixel 319, while 740 is already past the right edge.
  const PictureMapping mapping{0, 0, 320, 240, 100, 50, 640, 480};
  using P = std::optional<std::pair<std::int32_t, std::int32_t>>;
  EXPECT_EQ(window_to_screen_pixel(mapping, 100, 50, 320, 240), (P{{0, 0}}));
  EXPECT_EQ(window_to_screen_pixel(mapping, 739.9f, 529.9f, 320, 240), (P{{319, 239}}));
  EXPECT_EQ(window_to_screen_pixel(mapping, 740, 100, 320, 240), P{});
  EXPECT_EQ(window_to_screen_pixel(mapping, 99.9f, 100, 320, 240), P{});
  // The point maps to x = (300 - 100) / 2 = 100, one past the last column of a screen 100 wide.
  EXPECT_EQ(window_to_screen_pixel(mapping, 300, 300, 100, 100), P{}) << "outside the screen";
  // A picture drawn with width 0 has no pixels, so there is no position to compute.
  EXPECT_EQ(window_to_screen_pixel({0, 0, 320, 240, 0, 0, 0, 480}, 0, 0, 320, 240), P{});
}

TEST(PointerMotion, MouseMovementCarriesItsFractions) {
  PointerAccumulator acc;
  const PointerSettings half{0, 50, 0, 100};
  std::vector<std::int32_t> deltas;
  // At 50 percent each step is worth 0.5: the first gives 0 and carries 0.5, the second reaches 1
  // and starts afresh.
  for (int i = 0; i < 4; ++i) deltas.push_back(PointerInput::motion(acc, mouse, captured_mouse(1, 0), half).mouse_dx);
  EXPECT_EQ(deltas, (std::vector<std::int32_t>{0, 1, 0, 1}));

  PointerAccumulator back;
  // Fractions are cut toward zero, so -0.5 gives 0 and is carried until a second -0.5 makes -1.
  EXPECT_EQ(PointerInput::motion(back, mouse, captured_mouse(0, -0.5f), {}).mouse_dy, 0);
  EXPECT_EQ(PointerInput::motion(back, mouse, captured_mouse(0, -0.5f), {}).mouse_dy, -1);

  // Not captured: nothing moves and only the joystick's fire bits pass.
  auto loose = captured_mouse(5, 5);
  loose.captured = false;
  loose.left_button = true;
  // 0x3F sets all six joystick bits; of these 16 and 32 are fire, which makes 48.
  loose.joystick_bits = 0x3F;
  const auto input = PointerInput::motion(acc, mouse, loose, {});
  EXPECT_EQ(input.mouse_dx, 0);
  EXPECT_EQ(input.state.buttons, 48u);
}

TEST(PointerMotion, PaddlesFollowTheMouseAndTheSticks) {
  PointerAccumulator acc;
  // One mouse count at 100 percent moves a paddle by 256, and the position stays in the
  // accumulator.
  EXPECT_EQ(PointerInput::motion(acc, paddles, captured_mouse(1, 0), {}).state.x, 256);
  EXPECT_EQ(acc.paddle_a, 256);

  auto frame = captured_mouse(0, 0);
  frame.gamepad = GamepadSample{};
  frame.gamepad->axes[0] = 20000;
  frame.gamepad->axes[2] = -8000;
  // A deflected stick sets the paddles directly, scaled by the stick sensitivity: 20000 * 1.5 =
  // 30000 and -8000 * 1.5 = -12000.
  const auto input = PointerInput::motion(acc, paddles, frame, {0, 100, 0, 150});
  EXPECT_EQ(input.state.x, 30000);
  EXPECT_EQ(input.state.y, -12000);

  // 3999 still counts as rest, so the paddle keeps the 30000 from the call before and the mouse
  // adds 256.
  frame.gamepad->axes[0] = 3999;
  frame.gamepad->axes[2] = 0;
  frame.dx = 1;
  EXPECT_EQ(PointerInput::motion(acc, paddles, frame, {}).state.x, 30256) << "a resting stick leaves the mouse alone";
  // The right stick as the chosen one swaps the two paddles' sticks.
  frame.dx = 0;
  frame.gamepad->axes[0] = 5000;
  frame.gamepad->axes[2] = -32768;
  const auto right = PointerInput::motion(acc, paddles, frame, {0, 100, 1, 100});
  EXPECT_EQ(right.state.x, -32768);
  EXPECT_EQ(right.state.y, 5000);
}

TEST(PointerMotion, AnalogJoystickFromThePointerOrTheStick) {
  PointerAccumulator acc;
  PointerFrame frame;
  frame.active = true;
  frame.in_picture = true;
  frame.screen_width = 320;
  frame.screen_height = 240;
  frame.x = 319;
  frame.y = 120;
  // The pointer's distance from the centre sets the deflection: (319 - 160) / 160 of 32767 is
  // 32562 after cutting, and y 120 is the exact middle of 240.
  auto input = PointerInput::motion(acc, analog, frame, {});
  EXPECT_EQ(input.state.x, 32562);
  EXPECT_EQ(input.state.y, 0);
  frame.x = 160;
  EXPECT_EQ(PointerInput::motion(acc, analog, frame, {}).state.x, 0);

  frame.gamepad = GamepadSample{};
  // 4000 is enough for the stick to take over, and 200 percent doubles it to -8000.
  frame.gamepad->axes[1] = -4000;
  input = PointerInput::motion(acc, analog, frame, {0, 100, 0, 200});
  EXPECT_EQ(input.state.x, 0) << "the stick replaces the pointer whole";
  EXPECT_EQ(input.state.y, -8000);

  frame.in_picture = false;
  frame.left_button = true;
  frame.joystick_bits = 16 | 1;
  // Stick 2 means none, so the gamepad is ignored, and with the pointer off the picture the
  // position is centred. Bit 1 is a direction and is dropped; fire, 16, stays.
  input = PointerInput::motion(acc, analog, frame, {0, 100, 2, 100});
  EXPECT_EQ(input.state.x, 0);
  EXPECT_EQ(input.state.buttons, 16u);
}

TEST(PointerMotion, LightGunAimsOnlyAtThePicture) {
  PointerAccumulator acc;
  PointerFrame frame;
  frame.active = true;
  frame.in_picture = true;
  // Larger than the 16-bit position can hold, so x stops at 32767.
  frame.x = 40000;
  frame.y = 17;
  frame.left_button = true;
  auto input = PointerInput::motion(acc, light_gun, frame, {});
  EXPECT_EQ(input.state.x, 32767);
  EXPECT_EQ(input.state.y, 17);
  EXPECT_EQ(input.state.buttons, 16u);

  // Off the picture the aim is reported as -1, -1. Fire 2 (32) still passes, while the direction
  // bit 4 does not.
  frame.in_picture = false;
  frame.left_button = false;
  frame.joystick_bits = 32 | 4;
  input = PointerInput::motion(acc, light_gun, frame, {});
  EXPECT_EQ(input.state.x, -1);
  EXPECT_EQ(input.state.y, -1);
  EXPECT_EQ(input.state.buttons, 32u);
}

TEST(PointerMotion, DigitalJoystickIgnoresTheMouseButtons) {
  PointerAccumulator acc;
  auto frame = captured_mouse(3, 3);
  frame.left_button = true;
  frame.joystick_bits = 1 | 8;
  // The digital joystick keeps its direction bits, 1 | 8 = 9, and the left button adds no fire.
  // Type 5 does the opposite, giving 16 and no directions.
  EXPECT_EQ(PointerInput::motion(acc, joystick, frame, {}).state.buttons, 9u);
  EXPECT_EQ(PointerInput::motion(acc, 5, frame, {}).state.buttons, 16u);
}

TEST(PointerMotion, TheCoreGetsAMouseMovementInXAndY) {
  PointerAccumulator acc;
  const auto input = PointerInput::motion(acc, mouse, captured_mouse(3, -2), {});
  const auto state = to_input_state(input, mouse);
  EXPECT_EQ(state.x, 3);
  EXPECT_EQ(state.y, -2);
  PortInput big;
  // Movement beyond 16 bits is clamped, not wrapped. For paddles the movement fields are not used,
  // so x stays at the position, here 0.
  big.mouse_dx = 100000;
  big.mouse_dy = -100000;
  EXPECT_EQ(to_input_state(big, mouse).x, 32767);
  EXPECT_EQ(to_input_state(big, mouse).y, -32768);
  EXPECT_EQ(to_input_state(big, paddles).x, 0);
}

}  // namespace
}  // namespace plena::config
