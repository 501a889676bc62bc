#include "tools/input_script_reader.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include <fmt/format.h>

#include "tools/input_script_messages.hpp"
#include "util/json_depth.hpp"
#include "util/json_syntax.hpp"
#include "util/user_text.hpp"

namespace plena::cli {
namespace {

namespace text = input_script_text;
using nlohmann::json;

constexpr std::int64_t schema_version = 1;
constexpr std::size_t max_axes = 4;
constexpr std::size_t max_key_index = 255;

// The integer the JSON library's numeric conversion would give, compared with the one
// version we read. Floating values are truncated, so 1.5 counts as 1; the range is checked
// before truncating because converting an out-of-range double is undefined. Any other type
// (a string, null, a list) can never be the version.
bool is_schema_version(const json& value) {
  switch (value.type()) {
    case json::value_t::boolean: return (value.get<bool>() ? 1 : 0) == schema_version;
    case json::value_t::number_unsigned:
      return value.get<std::uint64_t>() == static_cast<std::uint64_t>(schema_version);
    case json::value_t::number_integer: return value.get<std::int64_t>() == schema_version;
    case json::value_t::number_float: {
      const double v = value.get<double>();
      return v >= static_cast<double>(schema_version) && v < static_cast<double>(schema_version + 1);
    }
    default: return false;
  }
}

// The words a whole-number member is refused with, by what is wrong with it.
struct WholeNumberTexts {
  std::string_view missing;
  std::string_view not_number;
  std::string_view not_whole;
  std::string_view out_of_range;
};

// A required whole number from 0 to `high`. A value too large for 64 bits reaches us as a
// floating value, so a whole floating value is told by its range, a fractional one as such.
std::expected<std::uint64_t, std::string_view> whole_member(const json& object, const char* key, std::uint64_t high,
                                                            const WholeNumberTexts& texts) {
  const auto it = object.find(key);
  if (it == object.end()) return std::unexpected(texts.missing);
  switch (it->type()) {
    case json::value_t::number_unsigned:
    case json::value_t::number_integer: {
      if (it->type() == json::value_t::number_integer && it->get<std::int64_t>() < 0) {
        return std::unexpected(texts.out_of_range);
      }
      const auto value = it->get<std::uint64_t>();
      if (value > high) return std::unexpected(texts.out_of_range);
      return value;
    }
    case json::value_t::number_float: {
      const double value = it->get<double>();
      if (!std::isfinite(value) || value != std::floor(value)) return std::unexpected(texts.not_whole);
      // Checked before converting: a double beyond 64 bits has no defined conversion.
      const bool in_range = value >= 0.0 && value < 18446744073709551616.0 && static_cast<std::uint64_t>(value) <= high;
      return std::unexpected(in_range ? texts.not_whole : texts.out_of_range);
    }
    default: return std::unexpected(texts.not_number);
  }
}

// A fraction is told as one, even in range; a whole value past 16 bits by its range.
std::expected<std::int16_t, std::string_view> axis_value(const json& value) {
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > 32767) return std::unexpected(text::axis_range);
    return static_cast<std::int16_t>(v);
  }
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (v < -32768 || v > 32767) return std::unexpected(text::axis_range);
    return static_cast<std::int16_t>(v);
  }
  if (value.is_number_float()) {
    const double v = value.get<double>();
    const bool whole = v == std::floor(v);
    return std::unexpected(whole && (v < -32768.0 || v > 32767.0) ? text::axis_range : text::axis_not_whole);
  }
  return std::unexpected(text::axis_not_whole);
}

std::expected<void, std::string> read_axes(const json& input, std::uint64_t index, plena_input_state& state) {
  const auto it = input.find("axes");
  if (it == input.end()) return {};
  if (!it->is_array() || it->size() > max_axes) {
    return std::unexpected(input_script_error(index, fmt::format(fmt::runtime(text::axes_invalid), max_axes)));
  }
  std::array<std::int16_t, max_axes> axes{};
  for (std::size_t i = 0; i < it->size(); ++i) {
    const auto value = axis_value((*it)[i]);
    if (!value) return std::unexpected(input_script_error(index, value.error()));
    axes[i] = *value;
  }
  // The script may name four axis slots, but a port's state carries only the first two
  // (the pointer's x and y); the others are checked and have nowhere to go.
  state.x = axes[0];
  state.y = axes[1];
  return {};
}

std::expected<void, std::string> read_keys(const json& input, std::uint64_t index, const KeyboardLayout* layout,
                                           plena_input_state& state) {
  const auto it = input.find("keys");
  if (it == input.end()) return {};
  if (!it->is_array()) return std::unexpected(input_script_error(index, text::keys_invalid));
  for (const json& key : *it) {
    if (!key.is_string()) return std::unexpected(input_script_error(index, text::keys_invalid));
    const auto& name = key.get_ref<const std::string&>();
    const auto found = layout ? find_key_index(*layout, name) : std::nullopt;
    if (!found || *found > max_key_index) {
      return std::unexpected(
          input_script_error(index, fmt::format(fmt::runtime(text::key_unknown), quoted_user_text(name))));
    }
    state.keys[*found / 8] |= static_cast<std::uint8_t>(1u << (*found % 8));
  }
  return {};
}

std::string port_list(const InputPorts& ports) {
  if (ports.keyboard) {
    if (ports.joysticks == 0) return std::string(text::ports_keyboard_only);
    if (ports.joysticks == 1) return std::string(text::ports_keyboard_and_one);
    return fmt::format(fmt::runtime(text::ports_keyboard_and_many), ports.joysticks);
  }
  if (ports.joysticks == 0) return std::string(text::ports_none);
  if (ports.joysticks == 1) return std::string(text::ports_joystick_only);
  return fmt::format(fmt::runtime(text::ports_joysticks_only), ports.joysticks - 1);
}

// A zero state says nothing, so only what the port would drop is refused.
std::expected<void, std::string> check_port(const InputScriptEvent& event, std::uint64_t index,
                                            const InputPorts& ports) {
  const std::uint64_t count = std::uint64_t{ports.joysticks} + (ports.keyboard ? 1 : 0);
  if (event.port >= count) {
    return std::unexpected(
        input_script_error(index, fmt::format(fmt::runtime(text::no_such_port), event.port, port_list(ports))));
  }
  const plena_input_state& state = event.state;
  if (ports.keyboard && event.port == 0) {
    if (state.buttons != 0 || state.x != 0 || state.y != 0) {
      return std::unexpected(input_script_error(index, text::keyboard_port_takes_keys));
    }
    return {};
  }
  if (std::any_of(std::begin(state.keys), std::end(state.keys), [](std::uint8_t bits) { return bits != 0; })) {
    return std::unexpected(
        input_script_error(index, fmt::format(fmt::runtime(text::joystick_port_takes_buttons), event.port)));
  }
  const std::uint64_t slot = event.port - (ports.keyboard ? 1 : 0);
  if (slot < ports.devices.size() && ports.devices[slot] == "none" &&
      (state.buttons != 0 || state.x != 0 || state.y != 0)) {
    return std::unexpected(input_script_error(index, fmt::format(fmt::runtime(text::port_without_device), event.port)));
  }
  return {};
}

std::expected<InputScriptEvent, std::string> read_input(const json& input, std::uint64_t index,
                                                        const KeyboardLayout* layout, const InputPorts* ports,
                                                        std::optional<std::uint64_t> frames) {
  if (!input.is_object()) return std::unexpected(input_script_error(index, text::input_not_object));
  InputScriptEvent event;
  const auto frame =
      whole_member(input, "frame", UINT64_MAX,
                   {text::frame_missing, text::frame_not_number, text::frame_not_whole, text::frame_out_of_range});
  if (!frame) return std::unexpected(input_script_error(index, frame.error()));
  if (frames && *frame >= *frames) {
    return std::unexpected(
        input_script_error(index, fmt::format(fmt::runtime(text::frame_after_run), *frame, *frames, *frames - 1)));
  }
  event.frame = *frame;
  const auto port =
      whole_member(input, "port", 0xFFFFFFFFu,
                   {text::port_missing, text::port_not_number, text::port_not_whole, text::port_out_of_range});
  if (!port) return std::unexpected(input_script_error(index, port.error()));
  event.port = static_cast<std::uint32_t>(*port);
  // A port's buttons are 32 bits wide, as its number is: a value past them is refused, not cut.
  if (input.contains("buttons")) {
    const auto buttons =
        whole_member(input, "buttons", 0xFFFFFFFFu,
                     {{}, text::buttons_not_number, text::buttons_not_whole, text::buttons_out_of_range});
    if (!buttons) return std::unexpected(input_script_error(index, buttons.error()));
    event.state.buttons = *buttons;
  }
  if (auto axes = read_axes(input, index, event.state); !axes) return std::unexpected(axes.error());
  if (auto keys = read_keys(input, index, layout, event.state); !keys) return std::unexpected(keys.error());
  if (ports != nullptr) {
    if (auto taken = check_port(event, index, *ports); !taken) return std::unexpected(taken.error());
  }
  return event;
}

}  // namespace

std::string input_script_error(std::uint64_t index, std::string_view message) {
  return fmt::format("inputs[{}]: {}", index, message);
}

std::expected<InputScript, std::string> read_input_script(std::string_view script_text, const KeyboardLayout* layout,
                                                          const InputPorts* ports,
                                                          std::optional<std::uint64_t> frames) {
  // Refused before parsing: the options below are copied, and a copy recurses per level.
  if (!json_depth_within(script_text)) return std::unexpected(json_too_deep_text());
  if (const auto syntax = json_object_syntax_error(script_text)) return std::unexpected(json_syntax_text(*syntax));
  const json document = json::parse(script_text, nullptr, false);
  if (!document.is_object()) return std::unexpected(std::string(text::not_an_object));

  // An absent version reads as 0, which is never the one we read.
  const auto version = document.find("schema_version");
  if (version == document.end() || !is_schema_version(*version)) {
    return std::unexpected(fmt::format(fmt::runtime(text::schema_version), schema_version));
  }

  InputScript script;
  if (const auto options = document.find("options"); options != document.end()) {
    if (!options->is_object()) return std::unexpected(std::string(text::options_not_object));
    // Objects are read into the sorted map type, so the ids come out in byte order.
    for (const auto& [id, value] : options->items()) script.options.emplace_back(id, value);
  }

  const auto inputs = document.find("inputs");
  if (inputs == document.end() || !inputs->is_array()) {
    return std::unexpected(std::string(text::inputs_missing));
  }
  script.events.reserve(inputs->size());
  for (std::size_t i = 0; i < inputs->size(); ++i) {
    auto event = read_input((*inputs)[i], i, layout, ports, frames);
    if (!event) return std::unexpected(std::move(event.error()));
    script.events.push_back(*event);
  }
  std::stable_sort(script.events.begin(), script.events.end(),
                   [](const InputScriptEvent& a, const InputScriptEvent& b) { return a.frame < b.frame; });
  return script;
}

}  // namespace plena::cli
