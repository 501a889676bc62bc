/*
 * Combines the PC mouse, a gamepad's sticks and the joystick bits into one port's input for a
 * frame, and reads and writes the pointer settings. motion chooses the rules by device kind and
 * keeps paddle positions and mouse fractions in the accumulator, so a port must pass the same one
 * every frame. to_input_state then packs mouse movement into the state for the core.
 * window_to_screen_pixel turns a window point into an emulated pixel.
 */
#include "config/pointer_input.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace plena::config {

namespace {

// Must hold the same values as pointer_sensitivity_choices: one offered there but missing here
// would read back as 100.
constexpr std::array<std::uint16_t, 7> sensitivities = {25, 50, 75, 100, 150, 200, 400};
constexpr std::array<const char*, 3> stick_names = {"left", "right", "none"};
// Below this a stick is at rest; a different constant from the joystick threshold.
constexpr std::int32_t stick_dead_zone = 4000;
// Fire 1 and fire 2 of the joystick bits, 16 + 32.
constexpr std::uint64_t fire_bits = 48;

std::uint16_t read_sensitivity(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number_integer()) return 100;
  // Negatives are caught first, since reading -1 as unsigned would wrap to a huge number.
  if (!found->is_number_unsigned() && found->get<std::int64_t>() < 0) return 100;
  const auto value = found->get<std::uint64_t>();
  for (const auto allowed : sensitivities) {
    if (value == allowed) return allowed;
  }
  return 100;
}

// Clamps before the cast, because converting a double outside the integer's range is undefined.
std::int32_t clamp16(double value) { return static_cast<std::int32_t>(std::clamp(value, -32768.0, 32767.0)); }
// Nearest integer with halves away from zero, then limited to 16 bits.
std::int32_t nearest16(double value) { return clamp16(std::round(value)); }

bool outside_dead_zone(std::int16_t axis) { return std::abs(static_cast<std::int32_t>(axis)) >= stick_dead_zone; }

}  // namespace

PointerSettings read_pointer_settings(const nlohmann::json& value) {
  PointerSettings settings;
  if (!value.is_object()) return settings;
  if (const auto port = value.find("mouse_port"); port != value.end() && port->is_number_integer()) {
    const bool negative = !port->is_number_unsigned() && port->get<std::int64_t>() < 0;
    // Compares at full width before narrowing to a byte; otherwise 257 would pass as port 1.
    if (!negative && port->get<std::uint64_t>() < 5) settings.mouse_port = port->get<std::uint8_t>();
  }
  settings.mouse_sensitivity = read_sensitivity(value, "mouse_sensitivity");
  settings.stick_sensitivity = read_sensitivity(value, "stick_sensitivity");
  if (const auto stick = value.find("stick"); stick != value.end()) {
    // "left", unknown text and other JSON types all keep the default, the left stick.
    if (*stick == "right") settings.stick = stick_right;
    if (*stick == "none") settings.stick = stick_none;
  }
  return settings;
}

nlohmann::json write_pointer_settings(const PointerSettings& settings) {
  const auto stick = settings.stick < stick_names.size() ? stick_names[settings.stick] : stick_names[0];
  return {{"mouse_port", static_cast<std::uint64_t>(settings.mouse_port)},
          {"mouse_sensitivity", static_cast<std::uint64_t>(settings.mouse_sensitivity)},
          {"stick", stick},
          {"stick_sensitivity", static_cast<std::uint64_t>(settings.stick_sensitivity)}};
}

std::optional<std::pair<std::int32_t, std::int32_t>> window_to_screen_pixel(const PictureMapping& m, float px, float py,
                                                                            std::uint32_t width, std::uint32_t height) {
  // The negated comparisons also turn away NaN, which fails every comparison.
  if (!(m.dst_w > 0) || !(m.dst_h > 0)) return std::nullopt;
  if (!(px >= m.dst_x && px < m.dst_x + m.dst_w && py >= m.dst_y && py < m.dst_y + m.dst_h)) return std::nullopt;
  // With dst_x 100, dst_w 640, src_x 0 and src_w 320, window x 420 gives 320 * 320 / 640 = 160.
  const double sx = (static_cast<double>(px) - m.dst_x) * m.src_w / m.dst_w + m.src_x;
  const double sy = (static_cast<double>(py) - m.dst_y) * m.src_h / m.dst_h + m.src_y;
  // Has to come before the cast, which cuts towards zero and would turn -0.5 into pixel 0.
  if (!(sx >= 0 && sx < width && sy >= 0 && sy < height)) return std::nullopt;
  return std::pair{static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy)};
}

PortInput PointerInput::motion(PointerAccumulator& acc, std::uint8_t kind, const PointerFrame& frame,
                               const PointerSettings& settings) noexcept {
  PortInput input;
  auto& state = input.state;
  // Directions are stripped here; the joystick kind alone puts the full bits back.
  const std::uint64_t fire_only = frame.joystick_bits & fire_bits;
  state.buttons = fire_only;
  if (frame.active) {
    if (frame.left_button) state.buttons |= 16;
    if (frame.right_button) state.buttons |= 32;
  }
  if (kind > static_cast<std::uint8_t>(PointerKind::light_gun)) return input;

  const double m = settings.mouse_sensitivity / 100.0;
  const double s = settings.stick_sensitivity / 100.0;
  const bool held = frame.active && frame.captured;
  const bool has_stick = frame.gamepad.has_value() && settings.stick < stick_none;
  // The left stick is axes 0 and 1, the right stick 2 and 3.
  const std::size_t stick_x = settings.stick == stick_right ? 2 : 0;

  switch (static_cast<PointerKind>(kind)) {
    // Replaces the buttons whole, so mouse buttons do not reach a plain joystick.
    case PointerKind::joystick: state.buttons = frame.joystick_bits; break;
    case PointerKind::mouse: {
      if (!held) {
        state.buttons = fire_only;
        break;
      }
      // Whole pixels are handed on and the rest is kept. At 75 percent a dx of 1 gives 0 and keeps
      // 0.75; the next gives 1.5, so 1 goes out and 0.5 stays. Without this, slow movement would
      // be lost.
      const float fx = frame.dx * static_cast<float>(m) + acc.frac_x;
      const float fy = frame.dy * static_cast<float>(m) + acc.frac_y;
      input.mouse_dx = static_cast<std::int32_t>(fx);
      input.mouse_dy = static_cast<std::int32_t>(fy);
      acc.frac_x = fx - static_cast<float>(input.mouse_dx);
      acc.frac_y = fy - static_cast<float>(input.mouse_dy);
      break;
    }
    case PointerKind::paddles: {
      // The mouse turns paddle A alone, by 256 per pixel at 100 percent, and stops at the 16-bit
      // limits instead of wrapping.
      if (held) acc.paddle_a = nearest16(m * frame.dx * 256.0 + acc.paddle_a);
      if (has_stick) {
        const auto chosen = frame.gamepad->axes[stick_x];
        const auto other = frame.gamepad->axes[stick_x == 0 ? 2 : 0];
        // A stick sets the position outright, overriding the mouse movement just added; at rest it
        // leaves the paddle where it was.
        if (outside_dead_zone(chosen)) acc.paddle_a = nearest16(s * chosen);
        if (outside_dead_zone(other)) acc.paddle_b = nearest16(s * other);
      }
      state.x = static_cast<std::int16_t>(acc.paddle_a);
      state.y = static_cast<std::int16_t>(acc.paddle_b);
      if (!held) state.buttons = fire_only;
      break;
    }
    case PointerKind::analog: {
      std::int32_t ax = 0;
      std::int32_t ay = 0;
      // A size of at least 2 keeps the half sizes from being zero in the divisions below.
      if (frame.active && frame.in_picture && frame.screen_width >= 2 && frame.screen_height >= 2) {
        const double half_w = frame.screen_width / 2.0;
        const double half_h = frame.screen_height / 2.0;
        // Measures from the middle of the screen: x 240 of 320 at 100 percent is 80 / 160 * 32767
        // = 16383.5, rounded to 16384.
        ax = nearest16((frame.x - half_w) / half_w * 32767.0 * m);
        ay = nearest16((frame.y - half_h) / half_h * 32767.0 * m);
      }
      if (has_stick) {
        const auto x = frame.gamepad->axes[stick_x];
        const auto y = frame.gamepad->axes[stick_x + 1];
        // A stick out of its rest replaces the pointer whole.
        if (outside_dead_zone(x) || outside_dead_zone(y)) {
          // Each axis is checked again, so x 10000 with y 3000 gives a y of 0.
          ax = outside_dead_zone(x) ? nearest16(s * x) : 0;
          ay = outside_dead_zone(y) ? nearest16(s * y) : 0;
        }
      }
      state.x = static_cast<std::int16_t>(ax);
      state.y = static_cast<std::int16_t>(ay);
      // A click outside the picture is dropped, while the joystick's fire bits still count.
      if (!frame.in_picture) state.buttons = fire_only;
      break;
    }
    case PointerKind::light_gun:
      if (frame.active && frame.in_picture) {
        // The limit keeps the cast from going negative, where -1 means off the screen.
        state.x = static_cast<std::int16_t>(std::min(frame.x, 32767));
        state.y = static_cast<std::int16_t>(std::min(frame.y, 32767));
      } else {
        state.x = -1;
        state.y = -1;
      }
      break;
  }
  return input;
}

plena_input_state to_input_state(const PortInput& input, std::uint8_t kind) noexcept {
  plena_input_state state = input.state;
  if (kind == static_cast<std::uint8_t>(PointerKind::mouse)) {
    state.x = static_cast<std::int16_t>(clamp16(input.mouse_dx));
    state.y = static_cast<std::int16_t>(clamp16(input.mouse_dy));
  }
  return state;
}

}  // namespace plena::config
