#pragma once

namespace plena::frontend {

// Before a tool window's Begin: its size (the wish, within the work area) and its place
// (centred on the work area) on first use only, never larger than the work area, and the
// focus when `focus_request` (may be null) is set, which it clears.
void place_tool_window(float width, float height, bool* focus_request);

}  // namespace plena::frontend
