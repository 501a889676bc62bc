#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "config/input_source.hpp"
#include "sdk/plena_core.h"

namespace plena::config {

// Which port the PC mouse drives and how fast; which gamepad stick drives paddles and
// analog joysticks and how fast. Sensitivities are percentages.
struct PointerSettings {
  std::uint8_t mouse_port = 0;  // 0 the first port with a pointing device, else 1..4
  std::uint16_t mouse_sensitivity = 100;
  std::uint8_t stick = 0;  // 0 left, 1 right, 2 none
  std::uint16_t stick_sensitivity = 100;

  bool operator==(const PointerSettings&) const = default;
};

// The sensitivities the input dialogs offer, in percent.
inline constexpr std::array<std::uint16_t, 7> pointer_sensitivity_choices = {25, 50, 75, 100, 150, 200, 400};

inline constexpr std::uint8_t stick_left = 0;
inline constexpr std::uint8_t stick_right = 1;
inline constexpr std::uint8_t stick_none = 2;

// Forgiving: anything unusable gives that field's default.
PointerSettings read_pointer_settings(const nlohmann::json& value);
nlohmann::json write_pointer_settings(const PointerSettings& settings);

// Where the emulated picture is drawn: the shown part of the screen (emulated pixels) and
// its place in the window (window pixels).
struct PictureMapping {
  float src_x = 0, src_y = 0, src_w = 0, src_h = 0;
  float dst_x = 0, dst_y = 0, dst_w = 0, dst_h = 0;
};

// The emulated pixel under a window point, when it falls on the drawn picture and inside
// the screen; the right and bottom edges are outside.
std::optional<std::pair<std::int32_t, std::int32_t>> window_to_screen_pixel(const PictureMapping& mapping, float px,
                                                                            float py, std::uint32_t width,
                                                                            std::uint32_t height);

// What the device plugged into a port is, as its joystick table says.
enum class PointerKind : std::uint8_t { joystick = 0, mouse = 1, paddles = 2, analog = 3, light_gun = 4 };

// One frame of pointer input for one port.
struct PointerFrame {
  bool active = false;    // the PC mouse drives this port
  bool captured = false;  // the mouse is captured
  float dx = 0, dy = 0;   // movement since the last frame, in emulated pixels
  std::int32_t x = 0, y = 0;
  bool in_picture = false;  // x, y are on the emulated screen
  bool left_button = false, right_button = false;
  std::uint32_t screen_width = 0, screen_height = 0;
  std::uint64_t joystick_bits = 0;
  std::optional<GamepadSample> gamepad;  // the first gamepad mapped to this port
};

// Kept per port between frames: paddle positions and the parts of a mouse movement not
// yet handed on.
struct PointerAccumulator {
  std::int32_t paddle_a = 0;
  std::int32_t paddle_b = 0;
  float frac_x = 0;
  float frac_y = 0;
};

// A port's input for the frame: the state a core takes, and the mouse movement.
struct PortInput {
  plena_input_state state{};
  std::int32_t mouse_dx = 0;
  std::int32_t mouse_dy = 0;
};

struct PointerInput {
  // The port's input from the mouse, the sticks and the joystick bits, for a device of
  // `kind` (a PointerKind value; anything above 4 only passes the fire bits).
  static PortInput motion(PointerAccumulator& accumulator, std::uint8_t kind, const PointerFrame& frame,
                          const PointerSettings& settings) noexcept;
};

// The state handed to the core: a mouse port carries its movement in x and y, clamped to
// 16 bits; any other port carries the state as it is.
plena_input_state to_input_state(const PortInput& input, std::uint8_t kind) noexcept;

}  // namespace plena::config
