#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace plena::frontend {

// One item ImGui added in a frame: its rectangle in window pixels and the label it was
// given (for a window, its name).
struct LoggedItem {
  float x0 = 0;
  float y0 = 0;
  float x1 = 0;
  float y1 = 0;
  std::string label;
  bool disabled = false;  // drawn inside a disabled block
  bool checked = false;   // a check box that is ticked
  bool openable = false;  // a tree node that shows an arrow to open it
};

// Filled by ImGui's item hooks while a context's TestEngineHookItems is set and its
// TestEngine pointer names this log; the tests find widgets by label through it.
struct ItemLog {
  std::unordered_map<std::uint32_t, LoggedItem> items;
};

}  // namespace plena::frontend
