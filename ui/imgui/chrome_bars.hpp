#pragma once

#include <vector>

#include "ui/bars.hpp"
#include "ui/menu_command.hpp"
#include "ui/ui_model.hpp"

namespace plena::frontend {

// The fixed sizes the drawn chrome shares with the overlays placed around it.
inline constexpr float menu_bar_height = 19.0f;
inline constexpr float toolbar_height = 30.0f;
inline constexpr float status_bar_height = 19.0f;

// The main menu bar: the eight menus of the model, their titles without access-key marks.
void draw_menu_bar(const UiModel& model, UiRequests& requests);

// The 30-pixel toolbar under the menu bar; a click or a slider move merges its request.
void draw_toolbar(const std::vector<ToolbarItem>& items, const UiModel& model, UiRequests& requests);

// The 19-pixel status bar at the bottom: the first part on the left, the others from the
// right edge, each in its own cell.
void draw_status_bar(const std::vector<StatusPart>& parts);

}  // namespace plena::frontend
