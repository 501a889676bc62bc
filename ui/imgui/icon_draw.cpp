/*
 * Paints icons as grids of filled squares in an ImGui draw list, and builds a square button on top
 * of that. The button reserves its place with an invisible item, which handles the mouse, and then
 * paints the highlight, the border and the icon over it.
 */
#include "ui/imgui/icon_draw.hpp"

#include <algorithm>
#include <cmath>

#include "ui/icons.hpp"

namespace plena::frontend {

void draw_icon(ImDrawList* list, std::uint8_t icon, ImVec2 position, float size, float alpha) {
  // Rounded, then held to one byte: 0.5 gives 128, and an alpha above 1 stays at 255.
  const auto opacity = static_cast<ImU32>(std::clamp(std::lround(double{alpha} * 255.0), 0L, 255L));
  const auto& rows = icon_rows(icon);
  const float pixel = size / static_cast<float>(icon_side);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto row = rows[r];
    for (std::size_t k = 0; k < row.size() && k < icon_side; ++k) {
      const auto colour = icon_color(row[k]);
      if (colour.opaque == 0) continue;
      const ImU32 packed = ImU32{colour.red} | ImU32{colour.green} << 8 | ImU32{colour.blue} << 16 | opacity << 24;
      // Both edges are computed from the index instead of being added up, so neighbouring squares
      // share exactly the same edge.
      const ImVec2 from(position.x + static_cast<float>(k) * pixel, position.y + static_cast<float>(r) * pixel);
      const ImVec2 to(position.x + static_cast<float>(k + 1) * pixel, position.y + static_cast<float>(r + 1) * pixel);
      list->AddRectFilled(from, to, packed, 0.0f, ImDrawFlags_None);
    }
  }
}

bool icon_button(const std::string& id, std::uint8_t icon, float box, float icon_size, bool enabled, bool active,
                 const std::string& tooltip) {
  if (!enabled) ImGui::BeginDisabled();
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const ImVec2 q(p.x + box, p.y + box);
  const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(box, box), ImGuiButtonFlags_None);
  auto* list = ImGui::GetWindowDrawList();
  const auto border = ImGui::GetColorU32(ImGuiCol_Border, 1.0f);
  if (active) {
    list->AddRectFilled(p, q, ImGui::GetColorU32(ImGuiCol_Header, 1.0f));
    list->AddRect(p, q, border, 0.0f, ImDrawFlags_None, 1.0f);
  } else if (ImGui::IsItemHovered()) {
    list->AddRectFilled(p, q, ImGui::GetColorU32(ImGuiCol_ButtonActive, 1.0f));
    list->AddRect(p, q, border, 0.0f, ImDrawFlags_None, 1.0f);
  }
  const float inset = (box - icon_size) / 2.0f;
  // The style's alpha already includes the fading of BeginDisabled, so the icon dims with its
  // button.
  draw_icon(list, icon, ImVec2(p.x + inset, p.y + inset), icon_size, ImGui::GetStyle().Alpha);
  // Without this flag a disabled item does not count as hovered, so it gets a tooltip but no hover
  // highlight.
  if (!tooltip.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("%s", tooltip.c_str());
  if (!enabled) ImGui::EndDisabled();
  ImGui::SameLine();
  return clicked && enabled;
}

}  // namespace plena::frontend
