#pragma once
#include <nlohmann/json.hpp>

#include "defs/input_section.hpp"
#include "defs/joystick_table.hpp"

namespace plena::cli {

// The "input" member of the machine document: "keyboard" when the layout is
// built in, "joysticks" when the joystick table is; {} with neither.
nlohmann::ordered_json input_json(const InputSection& input);

// One device of a joystick table as front ends see it.
nlohmann::ordered_json joystick_device_json(const JoystickDevice& device);

}  // namespace plena::cli
