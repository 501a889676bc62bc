/*
 * Draws the shortcut list and the about box as two small ImGui windows. The same helper places
 * each one just before its Begin, and Begin receives the address of its open flag, so the title
 * bar's close button stops the drawing from the next frame on. The shortcut rows are rebuilt and
 * measured every frame, while the about banner is made when the box first needs it and kept in the
 * object as a texture.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "defs/ui_language.hpp"
#include "imgui.h"
#include "ui/imgui/about_banner.hpp"
#include "ui/imgui/imgui_ui.hpp"
#include "ui/keys_help.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {

namespace {

// Fits its content every frame, centred when it appears, never larger than the work area.
void place_small_window() {
  const auto* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowSize(ImVec2(0, 0), ImGuiCond_Always);
  ImGui::SetNextWindowPos(
      ImVec2(viewport->WorkPos.x + viewport->WorkSize.x * 0.5f, viewport->WorkPos.y + viewport->WorkSize.y * 0.5f),
      ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), viewport->WorkSize);
}

void text(const std::string& value) { ImGui::TextUnformatted(value.data(), value.data() + value.size()); }

}  // namespace

void ImGuiUi::draw_keys_window(const UiModel& model) {
  place_small_window();
  // ImGui takes the window's identity from the part after "###" alone, so a title in another
  // language still names the same window.
  const auto title = format_text("{}###keys", ui_text(UiText::keys));
  if (ImGui::Begin(title.c_str(), &keys_open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_HorizontalScrollbar)) {
    const auto rows = build_keys_help(model);
    const auto& style = ImGui::GetStyle();
    float keys = 0;
    float actions = 0;
    for (const auto& row : rows) {
      keys = std::max(keys, ImGui::CalcTextSize(row.key.c_str()).x);
      actions = std::max(actions, ImGui::CalcTextSize(row.action.c_str()).x);
    }
    // The widest the table may be in a window that fits the work area, its vertical
    // scrollbar included; a longer description wraps instead of being cut off.
    const auto* viewport = ImGui::GetMainViewport();
    const float widest =
        viewport->WorkSize.x - 2 * (style.WindowPadding.x + style.DisplaySafeAreaPadding.x) - style.ScrollbarSize;
    // Four cell paddings, two for each column, and one pixel for the inner border. With texts 100
    // and 700 wide and a padding of 4 the table needs 817 pixels, so it wraps when only 764 are
    // available.
    const bool wrap = keys + actions + 4 * style.CellPadding.x + 1 > widest;
    // Zero lets the table take the width of its columns; a stretched column needs a fixed total to
    // take its share from.
    const ImVec2 size(wrap ? widest : 0.0f, 0.0f);
    if (ImGui::BeginTable("##keys", 2, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_BordersInnerV, size)) {
      ImGui::TableSetupColumn("##key", ImGuiTableColumnFlags_WidthFixed);
      ImGui::TableSetupColumn("##action", wrap ? ImGuiTableColumnFlags_WidthStretch : ImGuiTableColumnFlags_WidthFixed);
      for (const auto& row : rows) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        text(row.key);
        ImGui::TableNextColumn();
        if (wrap) {
          ImGui::TextWrapped("%s", row.action.c_str());
        } else {
          text(row.action);
        }
      }
      ImGui::EndTable();
    }
  }
  ImGui::End();
}

void ImGuiUi::make_banner() {
  // Set before anything can fail, so a banner that cannot be made is not tried again on every
  // frame.
  banner_made_ = true;
  const float font = ImGui::GetFontSize();
  // The banner follows the font: at 13 pixels it is 390 by 104.
  const auto surface = make_about_banner(static_cast<std::int32_t>(std::lround(font * 30.0f)),
                                         static_cast<std::int32_t>(std::lround(font * 8.0f)));
  if (surface == nullptr) return;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface.get());
  if (texture == nullptr) return;
  // The old texture goes only once its replacement exists.
  if (about_banner_ != nullptr) SDL_DestroyTexture(about_banner_);
  about_banner_ = texture;
}

void ImGuiUi::draw_about_box(const UiModel& model) {
  place_small_window();
  const auto title = format_text("{}###about", ui_text(UiText::about));
  if (ImGui::Begin(title.c_str(), &about_open, ImGuiWindowFlags_NoCollapse)) {
    if (!banner_made_) make_banner();
    float width = 0;
    float height = 0;
    if (about_banner_ != nullptr && SDL_GetTextureSize(about_banner_, &width, &height)) {
      ImGui::Image(ImTextureRef(static_cast<ImTextureID>(reinterpret_cast<std::uintptr_t>(about_banner_))),
                   ImVec2(width, height), ImVec2(0, 0), ImVec2(1, 1));
    }
    text(model.about_text);
    const std::string& link = model.about_link;
    if (!link.empty() && ImGui::TextLink(link.c_str())) SDL_OpenURL(link.c_str());
  }
  ImGui::End();
}

}  // namespace plena::frontend
