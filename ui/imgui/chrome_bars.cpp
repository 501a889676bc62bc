/*
 * Draws the fixed frame of the screen: the menu bar and toolbar at the top and the status bar at
 * the bottom. Menus are rebuilt from the model on each frame, and a chosen item, a toolbar click
 * or a slider move becomes a command number with an index, turned into a request and merged into
 * the caller's. The toolbar and status bar also reserve their height in the viewport's work area.
 * The status bar lays its cells out from the right and gives the first part what is left.
 */
#include "ui/imgui/chrome_bars.hpp"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "imgui.h"
#include "imgui_internal.h"
#include "ui/imgui/icon_draw.hpp"
#include "ui/imgui/imgui_flags.hpp"
#include "ui/imgui/imgui_ui.hpp"
#include "ui/menu_model.hpp"

namespace plena::frontend {

namespace {

constexpr float toolbar_button = 24.0f;
constexpr float toolbar_icon = 16.0f;
constexpr float group_gap = 8.0f;
constexpr float volume_width = 100.0f;
constexpr float status_icon = 13.0f;
constexpr float status_icon_advance = 16.0f;
constexpr float cell_padding = 6.0f;
// The widest a status tooltip's lines grow, in font heights: some sixty characters.
constexpr float tooltip_lines = 32.0f;

void merge_command(std::uint8_t kind, std::uint32_t index, const UiModel& model, UiRequests& requests) {
  requests.merge(request_for_command(kind, index, model));
}

// Access-key marks would be drawn literally by ImGui, so "&File" becomes "File".
std::string without_mnemonics(const std::string& title) {
  std::string plain;
  std::copy_if(title.begin(), title.end(), std::back_inserter(plain), [](char c) { return c != '&'; });
  return plain;
}

// One status cell's icon and text, the text cut at `clip_right`.
void draw_status_cell(ImDrawList* list, const StatusPart& part, float left, float y, float clip_right, float bottom) {
  // For a cell starting at 100, the icon goes at 106 and the text at 122; without an icon the text
  // itself starts at 106. first_part_cut repeats this offset and must change with it.
  float text_x = left + cell_padding;
  if (part.has_icon) {
    draw_icon(list, part.icon, ImVec2(left + cell_padding, y), status_icon, 1.0f);
    text_x += status_icon_advance;
  }
  // The clip rectangle cuts the text at a pixel, even through a letter, so it cannot run into the
  // neighbouring cell.
  const ImVec4 clip(left, y, clip_right, bottom);
  list->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(text_x, y), ImGui::GetColorU32(ImGuiCol_Text),
                part.text.data(), part.text.data() + part.text.size(), 0.0f, &clip);
}

// A bar along the top or bottom edge is no place for a tool window: from the next frame on
// the work area, by which the tool windows are placed and sized, leaves it out.
void keep_out_of_work_area(float top, float bottom) {
  auto* viewport = static_cast<ImGuiViewportP*>(ImGui::GetMainViewport());
  // Added, not assigned: the insets build up during the frame and the main menu bar puts its own
  // height into the same one. The fields belong to ImGui's internal viewport type, hence the cast.
  viewport->BuildWorkInsetMin.y += top;
  viewport->BuildWorkInsetMax.y += bottom;
}

// The widest a wrapped status text may be: some sixty characters, and never past the screen.
float wrap_width() {
  const auto* viewport = ImGui::GetMainViewport();
  const auto& style = ImGui::GetStyle();
  const float widest = viewport->Size.x - 2 * (style.WindowPadding.x + style.DisplaySafeAreaPadding.x);
  // With a font height of 13 the limit is 416 pixels; a 300-pixel screen with paddings of 8 and 3
  // allows only 278. The floor of 1 matters because ImGui reads a wrap position of 0 as the
  // window's edge and a negative one as no wrapping.
  return std::max(1.0f, std::min(widest, tooltip_lines * ImGui::GetFontSize()));
}

void wrapped_text(const std::string& text) {
  ImGui::PushTextWrapPos(wrap_width());
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
}

// A message cut by the cells on its right is shown whole, wrapped, just above the bar
// while it is on it: its reason is often at the end, and it must be read before it goes.
void whole_message_above(const StatusPart& part, float left, float top) {
  // The pivot (0, 1) puts the window's bottom left corner at this point, so more lines make it
  // grow upwards and not over the bar.
  ImGui::SetNextWindowPos(ImVec2(left, top), ImGuiCond_Always, ImVec2(0.0f, 1.0f));
  ImGui::SetNextWindowBgAlpha(0.92f);
  // NoInputs lets the mouse through to what lies beneath, and NoFocusOnAppearing keeps a new
  // message from taking the keyboard away from another window.
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                     ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoSavedSettings |
                                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
  if (ImGui::Begin("##status_message", nullptr, flags)) wrapped_text(part.text);
  ImGui::End();
}

// Any other first part cut there reads in full in a tooltip, wrapped to fit.
void first_part_tooltip(const StatusPart& part, float left, float top, float clip_right) {
  // IsWindowHovered asks about the current window, so this has to be called between the status
  // bar's Begin and End.
  if (!ImGui::IsWindowHovered() ||
      !ImGui::IsMouseHoveringRect(ImVec2(left, top), ImVec2(clip_right, top + status_bar_height)))
    return;
  ImGui::BeginTooltip();
  wrapped_text(part.text);
  ImGui::EndTooltip();
}

// Measures the text as given, so the caller must pass the full part and not one already shortened.
// Text that ends exactly at the edge does not count as cut.
bool first_part_cut(const StatusPart& part, float left, float clip_right) {
  const float text_left = left + cell_padding + (part.has_icon ? status_icon_advance : 0.0f);
  return text_left + ImGui::CalcTextSize(part.text.data(), part.text.data() + part.text.size()).x > clip_right;
}

}  // namespace

// Draws one level of a menu and calls itself for submenus. It must run inside an open menu, and a
// closed submenu's children are not visited at all.
void ImGuiUi::draw_menu(const std::vector<MenuItem>& items, const UiModel& model, UiRequests& requests) {
  for (const auto& item : items) {
    switch (item.type) {
      case MenuItemType::submenu:
        if (ImGui::BeginMenu(item.label.c_str(), item.enabled)) {
          draw_menu(item.children, model, requests);
          ImGui::EndMenu();
        }
        break;
      case MenuItemType::separator: ImGui::Separator(); break;
      case MenuItemType::action: {
        const auto kind = static_cast<std::uint8_t>(item.command);
        const auto label = drawn_menu_id(item.label, kind, item.index);
        if (ImGui::MenuItem(label.c_str(), item.shortcut.empty() ? nullptr : item.shortcut.c_str(), item.checked,
                            item.enabled)) {
          merge_command(kind, item.index, model, requests);
        }
        // IsItemHovered refers to the last item drawn, so this must directly follow the MenuItem
        // call.
        if (!item.tooltip.empty() && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", item.tooltip.c_str());
        break;
      }
    }
  }
}

void draw_menu_bar(const UiModel& model, UiRequests& requests) {
  if (!ImGui::BeginMainMenuBar()) return;
  for (const auto& menu : build_menus(model)) {
    const auto title = without_mnemonics(menu.title);
    if (ImGui::BeginMenu(title.c_str(), true)) {
      ImGuiUi::draw_menu(menu.items, model, requests);
      ImGui::EndMenu();
    }
  }
  ImGui::EndMainMenuBar();
}

void draw_toolbar(const std::vector<ToolbarItem>& items, const UiModel& model, UiRequests& requests) {
  const auto* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x, viewport->Pos.y + menu_bar_height), ImGuiCond_None, ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(viewport->Size.x, toolbar_height));
  // Three style values are pushed here and popped together after End; the count there must follow
  // a change here.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(3, 3));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(1, 0));
  keep_out_of_work_area(toolbar_height, 0.0f);
  if (ImGui::Begin("##toolbar", nullptr, bar_window_flags)) {
    const ImVec2 top_left = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    // Half a pixel up from the bottom edge is the middle of the last pixel row, which keeps the
    // one-pixel line sharp: a bar 30 high gets it at 29.5.
    const float line_y = top_left.y + size.y - 0.5f;
    ImGui::GetWindowDrawList()->AddLine(ImVec2(top_left.x, line_y), ImVec2(top_left.x + size.x, line_y),
                                        ImGui::GetColorU32(ImGuiCol_Border), 1.0f);
    for (std::size_t i = 0; i < items.size(); ++i) {
      const auto& item = items[i];
      if (item.separator_before) {
        ImGui::Dummy(ImVec2(group_gap, toolbar_button));
        ImGui::SameLine();
      }
      if (item.type == ToolbarItemType::slider) {
        // Centres the slider on the buttons: a frame 19 high beside buttons of 24 moves down by
        // 2.5.
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (toolbar_button - ImGui::GetFrameHeight()) / 2.0f);
        ImGui::SetNextItemWidth(volume_width);
        int value = item.value;
        const bool changed = ImGui::SliderInt("##volume", &value, 0, 100, "%d%%", ImGuiSliderFlags_None);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", item.tooltip.c_str());
        ImGui::SameLine();
        // The slider's value travels as the command's index, so 40 percent is sent as index 40;
        // plain buttons send 0.
        if (changed) merge_command(item.kind, static_cast<std::uint32_t>(value), model, requests);
      } else if (icon_button(fmt::format("##tool{}", i), item.icon, toolbar_button, toolbar_icon, item.enabled, false,
                             item.tooltip)) {
        merge_command(item.kind, 0, model, requests);
      }
    }
  }
  ImGui::End();
  ImGui::PopStyleVar(3);
}

void draw_status_bar(const std::vector<StatusPart>& parts) {
  const auto* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x, viewport->Pos.y + viewport->Size.y - status_bar_height),
                          ImGuiCond_None, ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(viewport->Size.x, status_bar_height));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 3));
  keep_out_of_work_area(0.0f, status_bar_height);
  // Kept outside the block because the message window drawn after End needs it.
  const float bar_top = viewport->Pos.y + viewport->Size.y - status_bar_height;
  bool first_cut = false;
  if (ImGui::Begin("##status", nullptr, bar_window_flags)) {
    auto* list = ImGui::GetWindowDrawList();
    const auto border = ImGui::GetColorU32(ImGuiCol_Border);
    const ImVec2 top_left = ImGui::GetWindowPos();
    const float left = top_left.x;
    const float top = top_left.y;
    float right = left + ImGui::GetWindowSize().x;
    list->AddLine(ImVec2(left, top + 0.5f), ImVec2(right, top + 0.5f), border, 1.0f);
    const float y = top + 3.0f;
    const float bottom = y + 14.0f;
    // Runs from the last part down to the second, moving the right edge leftwards. In a bar 800
    // wide, cells of 60 and then 100 start at 740 and 640, and the first part ends at 634 after
    // its padding.
    for (std::size_t i = parts.size(); i > 1; --i) {
      const auto& part = parts[i - 1];
      const float width = ImGui::CalcTextSize(part.text.data(), part.text.data() + part.text.size()).x +
                          2 * cell_padding + (part.has_icon ? status_icon_advance : 0.0f);
      right -= width;
      draw_status_cell(list, part, right, y, right + width - cell_padding, bottom);
      list->AddLine(ImVec2(right, top + 2.0f), ImVec2(right, top + 17.0f), border, 1.0f);
    }
    if (!parts.empty()) {
      // A message wider than its room loses the middle of its path, not its reason.
      StatusPart first = parts.front();
      const float room = right - cell_padding - (left + cell_padding + (first.has_icon ? status_icon_advance : 0.0f));
      first.text = fit_keeping_both_ends(first.text, room, [](std::string_view piece) {
        return ImGui::CalcTextSize(piece.data(), piece.data() + piece.size()).x;
      });
      draw_status_cell(list, first, left, y, right - cell_padding, bottom);
      // Tests the full text, not the shortened copy just drawn, since the reader needs the rest
      // exactly when something was left out.
      first_cut = first_part_cut(parts.front(), left, right - cell_padding);
      if (first_cut && !parts.front().message) first_part_tooltip(parts.front(), left, top, right - cell_padding);
    }
  }
  ImGui::End();
  ImGui::PopStyleVar(2);
  // Opened only after the bar has been ended and its styles popped, so the message gets a window
  // of its own with the normal padding and border.
  if (first_cut && parts.front().message) whole_message_above(parts.front(), viewport->Pos.x, bar_top);
}

}  // namespace plena::frontend
