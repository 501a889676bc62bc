#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "config/hotkey_bindings.hpp"
#include "config/joystick_mapping.hpp"
#include "config/pointer_input.hpp"

namespace plena::config {

enum class BorderSize : std::uint8_t { small = 0, medium = 1, large = 2 };
enum class AspectMode : std::uint8_t { machine = 0, ratio_4_3 = 1, square = 2 };
enum class ScalingMode : std::uint8_t { fit = 0, integer = 1, stretch = 2 };

// The user's interface preferences, kept as the "ui" object of the global layer. A
// default-constructed record holds the built-in defaults.
struct UiPreferences {
  std::int32_t scale = 2;  // 1..6
  float volume = 1.0f;     // 0..1
  bool muted = false;
  bool toolbar = true;
  bool status_bar = true;
  bool scanlines = false;
  bool smoothing = false;
  bool rounded_corners = false;
  BorderSize border = BorderSize::small;
  AspectMode aspect = AspectMode::machine;
  ScalingMode scaling = ScalingMode::fit;
  std::int32_t brightness = 0;    // -50..50
  std::int32_t contrast = 100;    // 50..200
  std::int32_t saturation = 100;  // 0..200
  std::int32_t gamma = 100;       // 50..200
  bool vsync = true;
  bool show_fps = true;
  bool frame_blend = false;
  bool indicators = true;
  bool pause_in_background = false;
  bool rewind_tape_on_power = true;
  bool tape_autoload = true;
  bool tape_detailed = false;
  bool rewind = true;
  JoystickMappings input = default_joystick_mappings();
  PointerSettings pointer;
  InputBindings shortcuts = InputBindings::defaults();
  std::string language;  // empty: the system's language; else "es", "en", "de", "fr", "it", "pt"

  // Field by field; the volume as a float, so a NaN is never equal.
  bool operator==(const UiPreferences&) const = default;
};

// Forgiving: every key is optional and a value of the wrong type or range keeps the
// default. Logs nothing.
UiPreferences read_ui_preferences(const nlohmann::json& value);
// Every key, every time.
nlohmann::json write_ui_preferences(const UiPreferences& preferences);

// The two-letter code a language text names ("PT-br" gives "pt"), or empty.
std::string normalize_ui_language(std::string_view text);

// Whether the machine's sound passes a television speaker filter.
enum class SoundOutput : std::uint8_t { none = 0, tv = 1 };

// The output a system layer's "sound" object chooses, else the machine's own.
SoundOutput read_sound_output(const nlohmann::json& sound, SoundOutput machine_default);
// {"sound": {"output": ...}}, with null when the choice is the machine's own, so that a
// save removes the override.
nlohmann::json write_sound_output(SoundOutput output, SoundOutput machine_default);

}  // namespace plena::config
