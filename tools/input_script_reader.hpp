#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "defs/keyboard_layout.hpp"
#include "session/input_script.hpp"

namespace plena::cli {

// The input ports of a machine as its set_input numbers them. A machine with a keyboard
// takes its keys on port 0 and numbers its joystick ports from 1, in the order of the
// definition's "joysticks"; one without a keyboard (the test pattern) numbers its joystick
// ports from 0.
struct InputPorts {
  bool keyboard = false;
  std::uint32_t joysticks = 0;
  // The device on each joystick port, in port order ("none" for an empty one); empty
  // when not known.
  std::vector<std::string> devices;
};

// Reads the JSON input script of a headless run. `layout` is the machine's keyboard
// (null when it has none); key names are matched against it exactly. With `ports`, an
// input for a port the machine lacks, or one the port cannot take (buttons or axes on the
// keyboard, keys on a joystick, buttons or axes on a port with nothing connected), is an
// error too. With `frames`, the frames the run lasts, an input it would never reach is an
// error. The error is the complete message; no part of a failed script is returned.
std::expected<InputScript, std::string> read_input_script(std::string_view text, const KeyboardLayout* layout,
                                                          const InputPorts* ports = nullptr,
                                                          std::optional<std::uint64_t> frames = std::nullopt);

// "inputs[{index}]: {message}"
std::string input_script_error(std::uint64_t index, std::string_view message);

}  // namespace plena::cli
