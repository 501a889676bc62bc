#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk/plena_core.h"

namespace plena {

// One input of a headless run's script: the state a port takes before a frame runs.
struct InputScriptEvent {
  std::uint64_t frame = 0;  // counted from 0; applied once frames_run reaches it
  std::uint32_t port = 0;
  plena_input_state state{};
};

// Options set once when the machine starts, then port states at given frames.
struct InputScript {
  std::vector<std::pair<std::string, nlohmann::json>> options;  // ascending byte order of the ids
  std::vector<InputScriptEvent> events;                         // by frame; ties keep file order
};

}  // namespace plena
