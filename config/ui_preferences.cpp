/*
 * Turns the interface preferences into JSON and back, and does the same for the sound output
 * choice. Reading starts from a default record, and the helpers overwrite a field only when its
 * key is present with a fitting type and range, so one bad value leaves the other fields alone.
 * Writing goes through the same name tables and control keys. The devices pass through read_device
 * and write_device, while pointer and shortcut settings are handed to their own readers and
 * writers.
 */
#include "config/ui_preferences.hpp"

#include <array>
#include <optional>

#include "defs/ui_language.hpp"
#include "util/ascii.hpp"

namespace plena::config {

namespace {

using nlohmann::json;

// The position of a name is the numeric value of its enumerator, both when reading and when
// writing. Reordering a table or its enum alone would change what saved files mean.
constexpr std::array<const char*, 3> border_names = {"small", "medium", "large"};
constexpr std::array<const char*, 3> aspect_names = {"machine", "4:3", "square"};
constexpr std::array<const char*, 3> scaling_names = {"fit", "integer", "stretch"};
// The position here is the index given to JoystickMapping::control and used on controls(), so the
// order has to match theirs.
constexpr std::array<const char*, 6> control_keys = {"up", "down", "left", "right", "fire1", "fire2"};

// Gives the integer under `key` if it lies in low..high, both ends included. A missing key, a
// fraction such as 2.0 or a value out of range gives nothing.
std::optional<std::int64_t> integer_in(const json& object, const char* key, std::int64_t low, std::int64_t high) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number_integer()) return std::nullopt;
  // The JSON library counts unsigned numbers as integers too, so they are compared unsigned first.
  // Read straight as signed, 18446744073709551615 would become -1 and pass a range such as
  // -50..50. The test for a negative `high` keeps it from turning into a huge unsigned limit.
  if (found->is_number_unsigned()) {
    const auto value = found->get<std::uint64_t>();
    if (high < 0 || value > static_cast<std::uint64_t>(high)) return std::nullopt;
    if (static_cast<std::int64_t>(value) < low) return std::nullopt;
    return static_cast<std::int64_t>(value);
  }
  const auto value = found->get<std::int64_t>();
  if (value < low || value > high) return std::nullopt;
  return value;
}

// Both bounds are 32-bit, so a value that passed the range check fits the narrower field.
void read_int(const json& object, const char* key, std::int32_t low, std::int32_t high, std::int32_t& field) {
  if (const auto value = integer_in(object, key, low, high)) field = static_cast<std::int32_t>(*value);
}

void read_bool(const json& object, const char* key, bool& field) {
  const auto found = object.find(key);
  if (found != object.end() && found->is_boolean()) field = found->get<bool>();
}

// The match is exact, case included; an unknown name leaves the field as it was.
template <typename Enum, std::size_t N>
void read_enum(const json& object, const char* key, const std::array<const char*, N>& names, Enum& field) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return;
  for (std::size_t i = 0; i < N; ++i) {
    if (found->get_ref<const std::string&>() == names[i]) field = static_cast<Enum>(i);
  }
}

// A value beyond the table is written as the first name instead of reading past the array.
template <typename Enum, std::size_t N>
const char* enum_name(Enum value, const std::array<const char*, N>& names) {
  const auto index = static_cast<std::size_t>(value);
  return names[index < N ? index : 0];
}

// Only the kinds a device can have: keys for keyboard sets, buttons and axes for gamepads.
bool suits(HostInputDevice device, InputSource source) {
  switch (source.kind) {
    case InputSourceKind::none: return true;
    case InputSourceKind::key: return !is_gamepad(device) && source.index < scancode_count;
    case InputSourceKind::button: return is_gamepad(device) && source.index < gamepad_button_count;
    case InputSourceKind::axis_negative:
    case InputSourceKind::axis_positive: return is_gamepad(device) && source.index < gamepad_axis_count;
  }
  // Reached only by a kind outside the enumerators, which suits no device.
  return false;
}

// Overwrites only what the object states well; a control whose text does not parse, or names a
// source this device cannot have, keeps its present mapping. A text that parses to the kind none
// is accepted, so a control can be left unbound.
void read_device(const json& object, HostInputDevice device, JoystickMapping& mapping) {
  if (const auto port = integer_in(object, "port", 0, 4)) mapping.port = static_cast<std::uint8_t>(*port);
  if (is_gamepad(device)) read_bool(object, "stick", mapping.stick);
  for (std::size_t i = 0; i < control_keys.size(); ++i) {
    const auto found = object.find(control_keys[i]);
    if (found == object.end() || !found->is_string()) continue;
    const auto source = parse_input_source(found->get_ref<const std::string&>());
    if (source && suits(device, *source)) mapping.control(i) = *source;
  }
}

// "stick" is written for gamepads only, just as read_device looks for it only there.
json write_device(const JoystickMapping& mapping, HostInputDevice device) {
  json object = {{"port", static_cast<std::uint64_t>(mapping.port)}};
  const auto controls = mapping.controls();
  for (std::size_t i = 0; i < control_keys.size(); ++i) object[control_keys[i]] = input_source_text(controls[i]);
  if (is_gamepad(device)) object["stick"] = mapping.stick;
  return object;
}

}  // namespace

std::string normalize_ui_language(std::string_view text) {
  // A longer text must have a separator right after the code: "en_US" gives "en", while "eng"
  // gives nothing because its third character is a letter.
  if (text.size() < 2 || (text.size() > 2 && text[2] != '-' && text[2] != '_')) return {};
  const auto prefix = ascii_lower(text.substr(0, 2));
  for (std::size_t i = 0; i < ui_language_count; ++i) {
    if (ui_language_code(static_cast<UiLanguage>(i)) == prefix) return prefix;
  }
  return {};
}

UiPreferences read_ui_preferences(const json& value) {
  UiPreferences p;
  if (!value.is_object()) return p;
  read_int(value, "scale", 1, 6, p.scale);
  if (const auto volume = value.find("volume"); volume != value.end() && volume->is_number()) {
    // Whole numbers count as well, so 0 and 1 are accepted. A NaN fails both comparisons and
    // leaves the default.
    const double v = volume->get<double>();
    if (v >= 0.0 && v <= 1.0) p.volume = static_cast<float>(v);
  }
  read_bool(value, "muted", p.muted);
  read_bool(value, "toolbar", p.toolbar);
  read_bool(value, "status_bar", p.status_bar);
  read_bool(value, "scanlines", p.scanlines);
  read_bool(value, "smoothing", p.smoothing);
  read_bool(value, "rounded_corners", p.rounded_corners);
  read_enum(value, "border", border_names, p.border);
  read_enum(value, "aspect", aspect_names, p.aspect);
  read_enum(value, "scaling", scaling_names, p.scaling);
  read_int(value, "brightness", -50, 50, p.brightness);
  read_int(value, "contrast", 50, 200, p.contrast);
  read_int(value, "saturation", 0, 200, p.saturation);
  read_int(value, "gamma", 50, 200, p.gamma);
  read_bool(value, "vsync", p.vsync);
  read_bool(value, "show_fps", p.show_fps);
  read_bool(value, "frame_blend", p.frame_blend);
  read_bool(value, "indicators", p.indicators);
  read_bool(value, "pause_in_background", p.pause_in_background);
  read_bool(value, "rewind_tape_on_power", p.rewind_tape_on_power);
  read_bool(value, "tape_autoload", p.tape_autoload);
  read_bool(value, "tape_detailed", p.tape_detailed);
  read_bool(value, "rewind", p.rewind);

  if (const auto input = value.find("input"); input != value.end() && input->is_object()) {
    // Each device is looked up by name and read over its own default mapping, so a device absent
    // from the file keeps its defaults.
    for (std::size_t i = 0; i < host_input_device_count; ++i) {
      const auto device = static_cast<HostInputDevice>(i);
      const auto member = input->find(host_input_device_name(device));
      if (member != input->end() && member->is_object()) read_device(*member, device, p.input[i]);
    }
    if (const auto pointer = input->find("pointer"); pointer != input->end()) {
      p.pointer = read_pointer_settings(*pointer);
    }
  }
  if (const auto shortcuts = value.find("shortcuts"); shortcuts != value.end()) {
    p.shortcuts = read_input_bindings(*shortcuts);
  }
  // A string that names no supported language ends as the empty text, which stands for the
  // system's language.
  if (const auto language = value.find("language"); language != value.end() && language->is_string()) {
    p.language = normalize_ui_language(language->get_ref<const std::string&>());
  }
  return p;
}

json write_ui_preferences(const UiPreferences& p) {
  json input = json::object();
  for (std::size_t i = 0; i < host_input_device_count; ++i) {
    const auto device = static_cast<HostInputDevice>(i);
    input[std::string(host_input_device_name(device))] = write_device(p.input[i], device);
  }
  input["pointer"] = write_pointer_settings(p.pointer);
  // Each inner list is a pair starting with a string, so the JSON library builds an object and not
  // an array. The volume is widened to double without loss, and reading narrows it back to the
  // same float.
  return {
      {"scale", p.scale},
      {"volume", static_cast<double>(p.volume)},
      {"muted", p.muted},
      {"toolbar", p.toolbar},
      {"status_bar", p.status_bar},
      {"scanlines", p.scanlines},
      {"smoothing", p.smoothing},
      {"rounded_corners", p.rounded_corners},
      {"border", enum_name(p.border, border_names)},
      {"aspect", enum_name(p.aspect, aspect_names)},
      {"scaling", enum_name(p.scaling, scaling_names)},
      {"brightness", p.brightness},
      {"contrast", p.contrast},
      {"saturation", p.saturation},
      {"gamma", p.gamma},
      {"vsync", p.vsync},
      {"show_fps", p.show_fps},
      {"frame_blend", p.frame_blend},
      {"indicators", p.indicators},
      {"pause_in_background", p.pause_in_background},
      {"rewind_tape_on_power", p.rewind_tape_on_power},
      {"tape_autoload", p.tape_autoload},
      {"tape_detailed", p.tape_detailed},
      {"rewind", p.rewind},
      {"input", std::move(input)},
      {"shortcuts", write_input_bindings(p.shortcuts)},
      {"language", p.language},
  };
}

// Null, a missing key or any other text falls back to the machine's default.
SoundOutput read_sound_output(const json& sound, SoundOutput machine_default) {
  if (!sound.is_object()) return machine_default;
  const auto output = sound.find("output");
  if (output == sound.end() || !output->is_string()) return machine_default;
  if (*output == "tv") return SoundOutput::tv;
  if (*output == "none") return SoundOutput::none;
  return machine_default;
}

// The comparison with the default comes first: "tv" on a machine whose default is tv is written as
// null, while on one whose default is none it is written as "tv".
json write_sound_output(SoundOutput output, SoundOutput machine_default) {
  if (output == machine_default) return {{"sound", {{"output", nullptr}}}};
  return {{"sound", {{"output", output == SoundOutput::tv ? "tv" : "none"}}}};
}

}  // namespace plena::config
