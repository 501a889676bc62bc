#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plena::config {

enum class InputSourceKind : std::uint8_t { none = 0, key = 1, button = 2, axis_negative = 3, axis_positive = 4 };

// One host control: an SDL scancode (0..511), gamepad button (0..25) or gamepad axis
// (0..5) with the direction it is pushed.
struct InputSource {
  InputSourceKind kind = InputSourceKind::none;
  std::uint16_t index = 0;

  // The 32-bit form: the kind in the low byte, the index in the top 16 bits.
  std::uint32_t packed() const noexcept {
    return static_cast<std::uint32_t>(kind) | (static_cast<std::uint32_t>(index) << 16);
  }
  static InputSource from_packed(std::uint32_t value) noexcept {
    return {static_cast<InputSourceKind>(value & 0xFF), static_cast<std::uint16_t>(value >> 16)};
  }

  bool operator==(const InputSource&) const = default;
};

inline constexpr std::uint16_t scancode_count = 512;
inline constexpr std::uint16_t gamepad_button_count = 26;
inline constexpr std::uint16_t gamepad_axis_count = 6;
// An axis counts as pushed beyond this, either way.
inline constexpr std::int32_t axis_threshold = 12000;

// "" none, "key:82", "button:11", "axis:-1", "axis:+5"; nothing else parses.
std::optional<InputSource> parse_input_source(std::string_view text);
// The text of a source; a kind past the table gives "".
std::string input_source_text(InputSource source);

// One sampled gamepad: SDL's 26 buttons (non-zero when pressed), then its six axes (left
// stick x, y, right stick x, y, left trigger, right trigger).
struct GamepadSample {
  std::array<std::uint8_t, gamepad_button_count> buttons{};
  std::array<std::int16_t, gamepad_axis_count> axes{};
};

// Whether a button or axis source is pushed in the sample; keys and none are never.
bool gamepad_source_active(InputSource source, const GamepadSample& sample) noexcept;

// The first control in use: a pressed button, else the first axis pushed past the
// threshold (negative tried first); none when nothing is.
InputSource capture_input_source(const GamepadSample& sample) noexcept;

}  // namespace plena::config
