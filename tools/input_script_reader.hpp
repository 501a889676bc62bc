#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "defs/keyboard_layout.hpp"
#include "session/input_script.hpp"

namespace plena::cli {

// Reads the JSON input script of a headless run. `layout` is the machine's keyboard
// (null when it has none); key names are matched against it exactly. The error is the
// complete message; no part of a failed script is returned.
std::expected<InputScript, std::string> read_input_script(std::string_view text, const KeyboardLayout* layout);

// "inputs[{index}]: {message}"
std::string input_script_error(std::uint64_t index, std::string_view message);

}  // namespace plena::cli
