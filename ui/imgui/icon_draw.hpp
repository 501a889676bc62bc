#pragma once

#include <cstdint>
#include <string>

#include "imgui.h"

namespace plena::frontend {

// Paints icon `icon` (the shared icon table; unknown numbers give the folder) with its
// top-left corner at `position`, `size` pixels square, at opacity `alpha` (0..1).
void draw_icon(ImDrawList* list, std::uint8_t icon, ImVec2 position, float size, float alpha);

// A square button of `box` pixels at the cursor with the icon centred; true when clicked
// and enabled. `active` keeps it highlighted. It stays on the line for the next item.
bool icon_button(const std::string& id, std::uint8_t icon, float box, float icon_size, bool enabled, bool active,
                 const std::string& tooltip);

}  // namespace plena::frontend
