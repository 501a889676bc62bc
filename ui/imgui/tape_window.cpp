/*
 * Draws the tape deck as an ImGui window over a TapeRecorderModel and gathers what the user did in
 * that frame into a TapeRecorderRequests. The helpers read the model and write a little back
 * (selected row, scroll flag, option values), while a seek or an option change also goes out in
 * the result. The space under the block list is computed before the list is drawn, so that sum and
 * the widgets drawn afterwards have to agree. Closing empties the model's lists and is reported in
 * a single frame, because a closed model returns early.
 */
#include <algorithm>
#include <array>
#include <span>

#include <fmt/format.h>

#include "defs/ui_language.hpp"
#include "imgui.h"
#include "ui/imgui/flow_layout.hpp"
#include "ui/imgui/icon_draw.hpp"
#include "ui/imgui/imgui_ui.hpp"
#include "ui/imgui/window_placement.hpp"
#include "ui/tape_recorder_model.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {

namespace {

// Icons of the eight deck buttons; Insert shows the folder.
constexpr std::array<std::uint8_t, 8> deck_icons = {12, 5, 4, 13, 14, 15, 16, 255};
constexpr float deck_box = 30;
constexpr float deck_icon = 16;
// Shared by option_lines, which counts lines, and draw_options, which places the boxes; with
// differing values the reserved height would not match what is drawn.
constexpr std::uint64_t options_per_line = 3;

constexpr ImU32 panel_background = IM_COL32(12, 20, 14, 255);
constexpr ImU32 panel_text = IM_COL32(110, 235, 130, 255);
constexpr ImU32 paused_colour = IM_COL32(255, 190, 60, 255);
constexpr ImU32 stopped_colour = IM_COL32(150, 160, 150, 255);
constexpr ImU32 progress_track = IM_COL32(36, 70, 42, 255);

// Drops each '&', so a doubled one vanishes as well instead of leaving a single ampersand.
std::string without_marks(std::string_view text) {
  std::string plain;
  for (const char c : text) {
    if (c != '&') plain += c;
  }
  return plain;
}

// The deck's display: tape name, block line, state and progress, like a lit panel.
void draw_display(const TapeStatusText& display) {
  const float fs = ImGui::GetFontSize();
  const float w = ImGui::GetContentRegionAvail().x;
  // Read before the Dummy moves the cursor on. The draw-list calls paint at offsets from this
  // corner and take up no layout space themselves; the Dummy reserves it for them.
  const ImVec2 p = ImGui::GetCursorScreenPos();
  // 8 above the text, one font height for the title and two for the block line, 8 down to the bar,
  // 6 of bar and 8 below it. A 13-pixel font gives 39 + 30 = 69.
  const float height = 3 * fs + 30;
  ImGui::Dummy(ImVec2(w, height));
  auto* list = ImGui::GetWindowDrawList();
  auto* font = ImGui::GetFont();
  list->AddRectFilled(p, ImVec2(p.x + w, p.y + height), panel_background);
  // A long tape name is cut 8 pixels before the right edge instead of running out of the panel;
  // the 0.0f wrap width passed with it means no wrapping.
  const ImVec4 clip(p.x + 8, p.y, p.x + w - 8, p.y + height);
  list->AddText(font, fs, ImVec2(p.x + 8, p.y + 8), panel_text, display.title.c_str(), nullptr, 0.0f, &clip);
  list->AddText(font, 2 * fs, ImVec2(p.x + 8, p.y + 8 + fs), panel_text, display.block_line.c_str());
  // Playing wins if paused is set too. The progress bar takes the same colour.
  const ImU32 state_colour = display.playing ? panel_text : display.paused ? paused_colour : stopped_colour;
  const float state_width = ImGui::CalcTextSize(display.state.c_str()).x;
  // Right-aligned, and lowered by half a font height so that this normal-size text sits in the
  // middle of the double-size block line.
  list->AddText(ImVec2(p.x + w - 8 - state_width, p.y + 8 + fs + (2 * fs - fs) / 2), state_colour,
                display.state.c_str());
  const float left = p.x + 8;
  const float right = p.x + w - 8;
  list->AddRectFilled(ImVec2(left, p.y + 16 + 3 * fs), ImVec2(right, p.y + 22 + 3 * fs), progress_track);
  if (display.progress > 0) {
    // The progress is a fraction of the track: 0.25 fills a quarter. It has to stay at or below 1
    // for the bar to end inside the track.
    const float end = left + static_cast<float>(display.progress) * (right - left);
    list->AddRectFilled(ImVec2(left, p.y + 16 + 3 * fs), ImVec2(end, p.y + 22 + 3 * fs), state_colour);
  }
}

// A negative `height` makes the table leave that much room below itself. A click is stored in the
// model, and a seek goes into `result`.
void draw_blocks(TapeRecorderModel& model, float height, TapeRecorderRequests& result) {
  constexpr ImGuiTableFlags flags =
      ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders | ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_ScrollY;
  if (!ImGui::BeginTable("##recorder-blocks", 3, flags, ImVec2(0, height))) return;
  ImGui::TableSetupScrollFreeze(0, 1);
  ImGui::TableSetupColumn(std::string(ui_text(UiText::block_column)).c_str(), ImGuiTableColumnFlags_WidthFixed, 70);
  ImGui::TableSetupColumn(std::string(ui_text(UiText::block_content_column)).c_str(),
                          ImGuiTableColumnFlags_WidthStretch);
  ImGui::TableSetupColumn(std::string(ui_text(UiText::block_duration_column)).c_str(), ImGuiTableColumnFlags_WidthFixed,
                          80);
  ImGui::TableHeadersRow();
  // Taken and cleared before the loop, so one request scrolls once and the user can scroll freely
  // afterwards. When BeginTable returns false, the request stays pending.
  const bool scroll = model.scroll_to_selection;
  model.scroll_to_selection = false;
  for (std::uint64_t row = 0; row < model.rows.size(); ++row) {
    const auto texts = model.row_texts(row);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    const bool selected = model.selected_row == row;
    // The row number after ## keeps the ids distinct when two rows show the same text.
    const auto label = fmt::format("{}##block{}", texts[0], row);
    if (ImGui::Selectable(label.c_str(), selected,
                          ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowDoubleClick)) {
      model.selected_row = row;
      const std::uint64_t block = model.rows[row];
      // AllowDoubleClick makes the Selectable report the second click too, and that one seeks; a
      // single click just selects. Row values above 0xFFFFFFFF do not fit the 32-bit request, so
      // they can be selected but not sought.
      if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && block <= 0xFFFFFFFFu && model.status.has_tape) {
        result.seek_block = static_cast<std::uint32_t>(block);
      }
    }
    if (scroll && selected) ImGui::SetScrollHereY(0.5f);
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(texts[1].c_str());
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(texts[2].c_str());
  }
  ImGui::EndTable();
}

// ImGui takes the id from ### onwards, so a box keeps its identity when its label changes, for
// instance with the language.
std::string option_id(const TapeRecorderModel& model, std::uint8_t option) {
  return fmt::format("{}###recorder-option{}", model.option_label(option), option);
}

// The lines the options take: three to a line, fewer where the window is narrow.
int option_lines(const TapeRecorderModel& model, float available) {
  std::array<float, tape_option_count> widths{};
  for (std::uint8_t option = 0; option < tape_option_count; ++option)
    widths[option] = box_width(option_id(model, option));
  int lines = 0;
  // Each group of three is wrapped on its own, because draw_options starts a new line at each
  // third option. Seven options would be measured as groups of 3, 3 and 1.
  for (std::size_t first = 0; first < widths.size(); first += options_per_line) {
    const auto count = std::min<std::size_t>(options_per_line, widths.size() - first);
    lines += flow_lines(std::span<const float>(widths).subspan(first, count), available);
  }
  return lines;
}

void draw_options(TapeRecorderModel& model, TapeRecorderRequests& result) {
  for (std::uint8_t option = 0; option < tape_option_count; ++option) {
    const auto label = option_id(model, option);
    if (option % options_per_line != 0) same_line_if_fits(box_width(label));
    auto& stored = model.status.options[option];
    const bool enabled = stored.has_value();
    ImGui::BeginDisabled(!enabled);
    // A disabled option's box stays unticked: the machine does not have it.
    bool value = enabled && *stored;
    if (ImGui::Checkbox(label.c_str(), &value) && enabled && value != *stored) {
      // Writing to the model at once lets the box show the new value in the next frame, before the
      // request has been handled.
      stored = value;
      // The block table is already drawn in this frame, so the rebuilt rows appear from the next
      // one.
      if (option == tape_option_detailed_list) model.rebuild_rows();
      result.option = TapeOptionChange{option, value};
    }
    ImGui::EndDisabled();
  }
}

}  // namespace

TapeRecorderRequests ImGuiUi::tape_recorder_window(TapeRecorderModel& model) {
  TapeRecorderRequests result;
  if (!model.open) return result;
  place_tool_window(560.0f, 520.0f, &model.focus_request);
  const auto title = format_text("{}###taperecorder", ui_text(UiText::tape_recorder));
  bool keep_open = true;
  if (ImGui::Begin(title.c_str(), &keep_open, ImGuiWindowFlags_NoCollapse)) {
    draw_display(model.status_text());

    for (std::uint8_t button = 0; button < deck_icons.size(); ++button) {
      // The gap sets these two buttons apart from the one before. A Dummy ends its line, hence the
      // SameLine to keep the button beside it.
      if (button == tape_button_rewind || button == tape_button_eject) {
        ImGui::Dummy(ImVec2(10, 30));
        ImGui::SameLine();
      }
      const bool active =
          (button == tape_button_play && model.status.playing) || (button == tape_button_pause && model.status.paused);
      if (icon_button(fmt::format("##recorder-button{}", button), deck_icons[button], deck_box, deck_icon,
                      model.button_enabled(button), active, without_marks(tape_button_label(button)))) {
        result.merge(model.press(button));
      }
    }
    ImGui::NewLine();

    // Under the list: the help, the options and the close button, the help and the
    // options wrapped at the window's width.
    const float width = ImGui::GetContentRegionAvail().x;
    const auto help = ui_text(UiText::tape_hint);
    const float help_height = ImGui::CalcTextSize(help.data(), help.data() + help.size(), false, width).y;
    const auto& style = ImGui::GetStyle();
    const float row = ImGui::GetFrameHeightWithSpacing();
    const float line = ImGui::GetTextLineHeightWithSpacing();
    const float separator_text = ImGui::GetTextLineHeight() + 2 * style.SeparatorTextPadding.y;
    // Adds up, in drawing order, the help, the options heading, the option lines, the 1-pixel
    // separator and the close button. `row` already includes the spacing after each option line. A
    // widget added below the list must be added here too, or the button is pushed out of view.
    const float below = style.ItemSpacing.y + help_height + style.ItemSpacing.y + separator_text + style.ItemSpacing.y +
                        static_cast<float>(option_lines(model, width)) * row + 1 + style.ItemSpacing.y +
                        ImGui::GetFrameHeight();
    // Negative, so that ImGui keeps this much free under the list, with a minimum of three rows
    // and three text lines. With a row of 23 and a line of 17 the minimum is 120: a sum of 90
    // still gives -120, and 150 gives -150.
    const float list_height = -std::max(3 * row + 3 * line, below);
    if (model.rows.empty()) {
      if (ImGui::BeginChild("##recorder-empty", ImVec2(0, list_height), ImGuiChildFlags_Borders)) {
        const auto empty = model.empty_text();
        if (!empty.empty()) ImGui::TextWrapped("%s", empty.c_str());
      }
      // Due whatever BeginChild returned, unlike EndTable, which may follow only a successful
      // BeginTable.
      ImGui::EndChild();
    } else {
      draw_blocks(model, list_height, result);
    }

    // Copied because a string_view need not be null-terminated, and passed through "%s" so that a
    // percent sign in the text is not read as a format.
    ImGui::TextWrapped("%s", std::string(help).c_str());
    ImGui::SeparatorText(without_marks(ui_text(UiText::options)).c_str());
    draw_options(model, result);
    ImGui::Separator();
    if (ImGui::Button(window_label(UiText::close, "recorder").c_str())) keep_open = false;
  }
  // End must pair with Begin even when Begin returned false for a collapsed or clipped window.
  ImGui::End();
  // Reached from the title bar's close box and from the close button. Requests gathered earlier in
  // this frame are still returned along with `closed`.
  if (!keep_open) {
    model.open = false;
    model.blocks.clear();
    model.rows.clear();
    model.selected_row.reset();
    result.closed = true;
  }
  return result;
}

}  // namespace plena::frontend
