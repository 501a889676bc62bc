/*
 * Fills in ImGui's settings for the next window, so the tool window's own Begin must be the next
 * one called.
 */
#include "ui/imgui/window_placement.hpp"

#include <algorithm>

#include "imgui.h"

namespace plena::frontend {

void place_tool_window(float width, float height, bool* focus_request) {
  const auto* viewport = ImGui::GetMainViewport();
  // FirstUseEver leaves a window with remembered settings alone, so a size the user chose is kept.
  ImGui::SetNextWindowSize(ImVec2(std::min(viewport->WorkSize.x, width), std::min(viewport->WorkSize.y, height)),
                           ImGuiCond_FirstUseEver);
  // The 0.5 pivot puts the window's centre, not its corner, on that point.
  ImGui::SetNextWindowPos(
      ImVec2(viewport->WorkPos.x + viewport->WorkSize.x * 0.5f, viewport->WorkPos.y + viewport->WorkSize.y * 0.5f),
      ImGuiCond_FirstUseEver, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), viewport->WorkSize);
  if (focus_request != nullptr && *focus_request) {
    *focus_request = false;
    ImGui::SetNextWindowFocus();
  }
}

}  // namespace plena::frontend
