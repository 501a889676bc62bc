#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "defs/definition_issue.hpp"

namespace plena {

// The validated "input" object of a definition. Without a joystick table the
// three joystick lists are empty.
struct InputSection {
  std::string keyboard;         // keyboard layout id, empty when none
  bool keyboard_focus = false;  // true for "machine", false for "program"
  std::string joystick_table;   // joystick table id, empty when none
  std::vector<std::string> joystick_devices;
  std::vector<std::string> joysticks;                  // one per port (1 to 4): a device id or "none"
  std::vector<std::vector<std::string>> port_devices;  // device ids allowed per port
};

// Reads the document's "input" member. The issue carries an empty file; the
// caller reports it for the definition's file. Never throws for document contents.
std::expected<InputSection, DefinitionIssue> parse_input_section(const nlohmann::json& document);

// The visible display area inside the picture the core produces.
struct ScreenRect {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// "/video/screen" of the document when it is complete and lies inside the
// video width and height; nothing otherwise. Never throws for document contents.
std::optional<ScreenRect> read_video_screen(const nlohmann::json& document);

}  // namespace plena
