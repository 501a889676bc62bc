/*
 * Draws the picture settings window, one row per control with a slider, its value and a Normal
 * button, and reports what the caller has to apply or save. A moving slider writes into the shared
 * state, sets changed and leaves edit_pending on; letting go, Normal, Reset or closing the window
 * ends the edit and asks for a commit. Requests from several calls can be merged into one before
 * they are carried out.
 */
#include "ui/imgui/picture_window.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "defs/ui_language.hpp"
#include "imgui.h"
#include "ui/imgui/icon_draw.hpp"
#include "ui/imgui/imgui_ui.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {

namespace {

constexpr std::uint8_t first_picture_icon = 20;
constexpr float label_column = 130;
constexpr float slider_column = 398;
constexpr float normal_column = 454;
constexpr float slider_width = 260;

// A value set outside a drag (a release, a Normal button): applied and saved at once.
bool finish_edit(PictureWindowState& state, std::size_t index, std::int32_t value, PictureSettingsRequests& result) {
  const auto& range = picture_ranges[index];
  value = std::clamp(value, range.min, range.max);
  if (value != state.values[index]) {
    state.values[index] = value;
    state.edit_pending = false;
    result.values = state.values;
    result.changed = true;
    return true;
  }
  // On release the drag has already stored this value, so nothing differs here; only the pending
  // flag tells that it still needs saving. A slider let go while nothing is pending asks for no
  // save.
  if (!state.edit_pending) return false;
  state.edit_pending = false;
  return true;
}

}  // namespace

// Values are taken only from a request that changed them, because an unchanged one carries
// defaults. A drag followed by a release that only commits thus keeps the drag's values and gains
// the commit.
void PictureSettingsRequests::merge(const PictureSettingsRequests& newer) {
  if (newer.changed) {
    values = newer.values;
    changed = true;
  }
  commit = commit || newer.commit;
}

PictureSettingsRequests ImGuiUi::picture_window(PictureWindowState& state) {
  PictureSettingsRequests result;
  if (!state.open) return result;
  if (state.focus_request) {
    ImGui::SetNextWindowFocus();
    state.focus_request = false;
  }
  const auto title = format_text("{}###imageadjust", ui_text(UiText::picture_settings));
  const auto* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(
      ImVec2(viewport->WorkPos.x + viewport->WorkSize.x * 0.5f, viewport->WorkPos.y + viewport->WorkSize.y * 0.5f),
      ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), viewport->WorkSize);
  // Taken before the rows run, since they may clear the flag in the same frame in which the window
  // is closed.
  const bool was_pending = state.edit_pending;
  bool keep_open = true;
  if (ImGui::Begin(title.c_str(), &keep_open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize)) {
    for (std::size_t i = 0; i < picture_control_count; ++i) {
      const auto index = static_cast<std::uint8_t>(i);
      const auto& range = picture_ranges[i];
      int v = state.values[i];
      const ImVec2 row = ImGui::GetCursorScreenPos();
      const float frame = ImGui::GetFrameHeight();
      draw_icon(ImGui::GetWindowDrawList(), static_cast<std::uint8_t>(first_picture_icon + i),
                ImVec2(row.x, row.y + (frame - 16.0f) / 2.0f), 16.0f, 1.0f);
      ImGui::Dummy(ImVec2(16.0f, frame));
      ImGui::SameLine();
      ImGui::AlignTextToFramePadding();
      const auto label = picture_slider_label(index);
      ImGui::TextUnformatted(label.data(), label.data() + label.size());
      ImGui::SameLine(label_column);
      ImGui::SetNextItemWidth(slider_width);
      const auto id = fmt::format("##image{}", i);
      if (ImGui::SliderInt(id.c_str(), &v, range.min, range.max, "", ImGuiSliderFlags_None)) {
        // A number typed into the slider with Ctrl+click can lie outside the range, as ImGui
        // clamps typed input only when asked to.
        v = std::clamp(v, range.min, range.max);
        if (v != state.values[i]) {
          state.values[i] = v;
          state.edit_pending = true;
          result.values = state.values;
          result.changed = true;
        }
      }
      // This asks about the last item submitted, so it must stay ahead of the value text and the
      // button that follow.
      if (ImGui::IsItemDeactivatedAfterEdit() && finish_edit(state, i, v, result)) result.commit = true;
      ImGui::SameLine(slider_column);
      const auto value = picture_value_text(index, v);
      ImGui::TextUnformatted(value.data(), value.data() + value.size());
      ImGui::SameLine(normal_column);
      // Kept in a local because Normal changes the value between BeginDisabled and EndDisabled;
      // testing the value again would leave the pair unbalanced.
      const bool neutral = state.values[i] == range.neutral;
      if (neutral) ImGui::BeginDisabled();
      const auto normal = format_text("{}###normal{}", ui_text(UiText::picture_normal), i);
      if (ImGui::SmallButton(normal.c_str()) && finish_edit(state, i, range.neutral, result)) result.commit = true;
      if (neutral) ImGui::EndDisabled();
    }
    ImGui::Separator();
    const bool all_neutral = state.values == PictureSettings{};
    if (all_neutral) ImGui::BeginDisabled();
    if (ImGui::Button(window_label(UiText::picture_reset, "image").c_str())) {
      state.values = PictureSettings{};
      state.edit_pending = false;
      result.values = state.values;
      result.changed = true;
      result.commit = true;
    }
    if (all_neutral) ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button(window_label(UiText::close, "image").c_str())) keep_open = false;
  }
  ImGui::End();
  if (!keep_open) {
    // Closing in the middle of a drag still saves what the drag reached.
    result.commit = result.commit || was_pending || state.edit_pending;
    state.open = false;
    state.edit_pending = false;
  }
  return result;
}

}  // namespace plena::frontend
