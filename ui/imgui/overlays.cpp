/*
 * Draws two small text boxes over the picture: the frame rate at the top right and the indicator
 * lines at the bottom left. Each stays away when its preference is off or the status bar is
 * visible. Both measure their text first, work out the box's corner from the main viewport's
 * edges, and pass text, corner and size to one shared drawing helper.
 */
#include <string>

#include "imgui.h"
#include "ui/bars.hpp"
#include "ui/imgui/chrome_bars.hpp"
#include "ui/imgui/imgui_ui.hpp"
#include "ui/status_texts.hpp"

namespace plena::frontend {

namespace {

constexpr float overlay_margin = 6.0f;
constexpr float overlay_padding = 3.0f;
constexpr ImU32 overlay_fill = 0xA0000000;  // black at alpha 160
constexpr ImU32 overlay_text = 0xFFFFFFFF;

// A text in a dark box on the background list: over the picture, under every window.
void draw_boxed_text(const std::string& text, ImVec2 top_left, ImVec2 size) {
  auto* list = ImGui::GetBackgroundDrawList();
  const float pad = 2 * overlay_padding;
  list->AddRectFilled(top_left, ImVec2(top_left.x + size.x + pad, top_left.y + size.y + pad), overlay_fill);
  list->AddText(ImVec2(top_left.x + overlay_padding, top_left.y + overlay_padding), overlay_text, text.data(),
                text.data() + text.size());
}

}  // namespace

void ImGuiUi::draw_fps_overlay(const UiModel& model, ChromeMode mode) {
  if (!model.preferences.show_fps || model.status_bar_visible) return;
  const auto text = format_fps(model.fps);
  const ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
  const auto* viewport = ImGui::GetMainViewport();
  float top = viewport->Pos.y + overlay_margin;
  // The viewport's position takes no account of the bars, so in full mode the box is moved down
  // past the menu bar, and past the toolbar when it is on.
  if (mode == ChromeMode::full) top += model.preferences.toolbar ? menu_bar_height + toolbar_height : menu_bar_height;
  // With a viewport 800 wide at x 0 and a text 50 wide, left is 800 - 6 - 56 = 738 and the box
  // ends 6 short of the edge.
  const float left = viewport->Pos.x + viewport->Size.x - overlay_margin - (size.x + 2 * overlay_padding);
  draw_boxed_text(text, ImVec2(left, top), size);
}

void ImGuiUi::draw_indicators_overlay(const UiModel& model) {
  if (!model.preferences.indicators || model.status_bar_visible) return;
  const auto lines = status_line_text(model);
  if (lines.empty()) return;
  std::string text;
  for (const auto& line : lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  const ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
  const auto* viewport = ImGui::GetMainViewport();
  const float top = viewport->Pos.y + viewport->Size.y - overlay_margin - (size.y + 2 * overlay_padding);
  draw_boxed_text(text, ImVec2(viewport->Pos.x + overlay_margin, top), size);
}

}  // namespace plena::frontend
