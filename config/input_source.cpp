/*
 * Converts a host control between its settings text and an InputSource, and finds or tests such a
 * control in a gamepad sample. Testing and capturing use the same axis threshold, so a source
 * captured from a sample also reads as active in that sample.
 */
#include "config/input_source.hpp"

#include <fmt/format.h>

namespace plena::config {

namespace {

// Digits to the end, below `limit`; a sign, a blank or nothing at all fails.
std::optional<std::uint16_t> parse_index(std::string_view digits, std::uint16_t limit) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    // The limit is checked after every digit: with limit 26, "25" goes 2, 25 and passes, while
    // "26" is refused at its second digit. Leading zeros are accepted, so "007" gives 7.
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value >= limit) return std::nullopt;  // stops long before 64 bits overflow
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace

std::optional<InputSource> parse_input_source(std::string_view text) {
  // Empty text is a valid "no control", distinct from the nullopt that reports malformed text.
  if (text.empty()) return InputSource{};
  // Must be called only after the prefix has matched, since it cuts off that many characters
  // without looking at them.
  const auto with = [&](std::string_view prefix, InputSourceKind kind,
                        std::uint16_t limit) -> std::optional<InputSource> {
    const auto index = parse_index(text.substr(prefix.size()), limit);
    if (!index) return std::nullopt;
    return InputSource{kind, *index};
  };
  if (text.starts_with("key:")) return with("key:", InputSourceKind::key, scancode_count);
  if (text.starts_with("button:")) return with("button:", InputSourceKind::button, gamepad_button_count);
  // The direction sign belongs to the prefix, because parse_index refuses signs; "axis:1"
  // therefore matches nothing and fails.
  if (text.starts_with("axis:-")) return with("axis:-", InputSourceKind::axis_negative, gamepad_axis_count);
  if (text.starts_with("axis:+")) return with("axis:+", InputSourceKind::axis_positive, gamepad_axis_count);
  return std::nullopt;
}

std::string input_source_text(InputSource source) {
  switch (source.kind) {
    case InputSourceKind::none: return {};
    case InputSourceKind::key: return fmt::format("key:{}", source.index);
    case InputSourceKind::button: return fmt::format("button:{}", source.index);
    case InputSourceKind::axis_negative: return fmt::format("axis:-{}", source.index);
    case InputSourceKind::axis_positive: return fmt::format("axis:+{}", source.index);
  }
  return {};
}

// The index is checked before the array is read, as a source may hold any 16-bit index. The
// comparison is strict: 12000 is still at rest, 12001 is pushed.
bool gamepad_source_active(InputSource source, const GamepadSample& sample) noexcept {
  switch (source.kind) {
    case InputSourceKind::button: return source.index < gamepad_button_count && sample.buttons[source.index] != 0;
    case InputSourceKind::axis_negative:
      return source.index < gamepad_axis_count && sample.axes[source.index] < -axis_threshold;
    case InputSourceKind::axis_positive:
      return source.index < gamepad_axis_count && sample.axes[source.index] > axis_threshold;
    default: return false;
  }
}

// Buttons go first, so a pressed button wins over a stick that is pushed at the same time. With no
// button down and axis 1 at -20000, the result is the source written "axis:-1".
InputSource capture_input_source(const GamepadSample& sample) noexcept {
  for (std::uint16_t i = 0; i < gamepad_button_count; ++i) {
    if (sample.buttons[i] != 0) return {InputSourceKind::button, i};
  }
  for (std::uint16_t i = 0; i < gamepad_axis_count; ++i) {
    if (sample.axes[i] < -axis_threshold) return {InputSourceKind::axis_negative, i};
    if (sample.axes[i] > axis_threshold) return {InputSourceKind::axis_positive, i};
  }
  return {};
}

}  // namespace plena::config
