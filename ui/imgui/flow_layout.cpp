/*
 * Measures labels the way ImGui draws them and uses the widths to break rows of widgets, either
 * while drawing or ahead of it.
 */
#include "ui/imgui/flow_layout.hpp"

#include <string>

#include "imgui.h"

namespace plena::frontend {

// The last argument leaves out the text from "##" on, so ids add no width.
float text_width(std::string_view label) {
  return ImGui::CalcTextSize(label.data(), label.data() + label.size(), true).x;
}

float button_width(std::string_view label) { return text_width(label) + 2 * ImGui::GetStyle().FramePadding.x; }

float box_width(std::string_view label) {
  const float text = text_width(label);
  return ImGui::GetFrameHeight() + (text > 0 ? ImGui::GetStyle().ItemInnerSpacing.x + text : 0);
}

// Must directly follow the item it continues, whose right edge it reads.
void same_line_if_fits(float width) {
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  // A pixel over the edge still reads whole: it falls in the window padding.
  if (ImGui::GetItemRectMax().x + spacing + width <= right + 1.0f) ImGui::SameLine();
}

int flow_lines(std::span<const float> widths, float available) {
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  int lines = 0;
  float used = 0;
  for (const float width : widths) {
    // The first width always opens a line, even if too wide. Widths of 100, 80 and 60 with gaps of
    // 8 in 200 give two lines.
    if (lines == 0 || used + spacing + width > available) {
      ++lines;
      used = width;
    } else {
      used += spacing + width;
    }
  }
  return lines;
}

void disabled_text_wrapped(std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

}  // namespace plena::frontend
