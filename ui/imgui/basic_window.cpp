/*
 * Draws one tool window over a model that outlives it, anew on each frame: radio buttons, boxes
 * and number fields write straight into the model, while its command buttons go through the
 * model's request function and are merged into the returned result. Labels are mostly built ahead
 * of their widgets, because the measured width decides whether a widget stays on the current line.
 * Closing only clears a local flag, which reaches the model and the result once the window has
 * been ended.
 */
#include <fmt/format.h>

#include "defs/ui_language.hpp"
#include "imgui.h"
#include "ui/basic_program_model.hpp"
#include "ui/imgui/flow_layout.hpp"
#include "ui/imgui/imgui_ui.hpp"
#include "ui/imgui/window_placement.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {

namespace {

// ImGui takes a widget's identity from "###" on, so the label may change with the language without
// the widget losing its state: "Stop" with the id "char-stop" becomes "Stop###basic-char-stop".
std::string basic_id(std::string_view label, std::string_view id) { return fmt::format("{}###basic-{}", label, id); }

constexpr float number_field_width = 90;

void text_line(UiText id) {
  const auto text = ui_text(id);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

// A numbering field: a typed value out of range is brought back into it.
void line_number_field(const char* id, std::uint32_t& field) {
  ImGui::SetNextItemWidth(number_field_width);
  int value = static_cast<int>(field);
  // Written only on an edit. The signed copy lets a typed -5 reach the clamp as -5, not wrapped
  // into a huge unsigned number.
  if (ImGui::InputInt(id, &value, 1, 100)) field = clamp_line_number(value);
}

// One "what to do when" row: skip or stop.
void policy_row(std::string_view key, UiText question, UiText first_answer, std::uint8_t& field, bool enabled) {
  ImGui::BeginDisabled(!enabled);
  text_line(question);
  // The key keeps the rows apart: both have a "stop" answer, told apart as "char-stop" and
  // "syntax-stop".
  const auto skip = basic_id(ui_text(first_answer), fmt::format("{}-skip", key));
  same_line_if_fits(box_width(skip));
  if (ImGui::RadioButton(skip.c_str(), field == 0)) field = 0;
  const auto stop = basic_id(ui_text(UiText::basic_stop), fmt::format("{}-stop", key));
  same_line_if_fits(box_width(stop));
  if (ImGui::RadioButton(stop.c_str(), field == 1)) field = 1;
  ImGui::EndDisabled();
}

}  // namespace

BasicProgramRequests ImGuiUi::basic_program_window(BasicProgramModel& model) {
  BasicProgramRequests result;
  if (!model.open) return result;
  place_tool_window(600.0f, 520.0f, &model.focus_request);
  const auto title = format_text("{}###basicprogram", ui_text(UiText::basic_title));
  bool keep_open = true;
  // Begin returns false when nothing of the window shows, yet End must still be called, so it
  // stands outside this block.
  if (ImGui::Begin(title.c_str(), &keep_open, ImGuiWindowFlags_NoCollapse)) {
    text_line(UiText::basic_file);
    const auto file = model.file_label();
    same_line_if_fits(text_width(file));
    ImGui::TextUnformatted(file.c_str());
    const auto browse = basic_id(basic_button_label(basic_button_browse), "browse");
    same_line_if_fits(button_width(browse));
    if (ImGui::Button(browse.c_str())) {
      result.merge(model.request(basic_button_browse));
    }

    if (ImGui::RadioButton(basic_id(basic_method_label(0), "type").c_str(), model.method == 0)) model.method = 0;
    if (ImGui::RadioButton(basic_id(basic_method_label(1), "inject").c_str(), model.method == 1)) model.method = 1;

    // The position here is the option number used for the label, the id and the basic_option
    // constants, so the orders must agree.
    bool* const boxes[] = {&model.numbering, &model.clear_first, &model.run_after, &model.fast};
    for (std::uint8_t option = 0; option < 4; ++option) {
      const bool disabled = option == basic_option_fast && !model.typing();
      ImGui::BeginDisabled(disabled);
      ImGui::Checkbox(basic_id(basic_option_label(option), fmt::format("option{}", option)).c_str(), boxes[option]);
      ImGui::EndDisabled();
      if (option == basic_option_numbering) {
        // "step" moves to the next line together with its field.
        ImGui::BeginDisabled(!model.numbering);
        same_line_if_fits(number_field_width);
        line_number_field("##basic-start", model.start);
        // Label, gap and field are measured as one piece, so the label never ends a line with its
        // field left on the next.
        same_line_if_fits(text_width(ui_text(UiText::basic_number_step)) + ImGui::GetStyle().ItemSpacing.x +
                          number_field_width);
        text_line(UiText::basic_number_step);
        ImGui::SameLine();
        line_number_field("##basic-step", model.step);
        ImGui::EndDisabled();
      }
    }

    policy_row("char", UiText::basic_missing_character, UiText::basic_skip_and_warn, model.on_unknown_char, true);
    policy_row("syntax", UiText::basic_rejected_line, UiText::basic_delete_and_go_on, model.on_syntax_error,
               model.typing());

    ImGui::Separator();
    ImGui::TextWrapped("%s", std::string(ui_text(UiText::basic_hint)).c_str());
    const auto status = model.status_text();
    ImGui::TextUnformatted(status.c_str());
    const auto load = basic_id(basic_button_label(basic_button_load), "load");
    const auto stop = basic_id(basic_button_label(basic_button_stop), "stop");
    const auto close = window_label(UiText::close, "basic");
    // The buttons come below the list but must be counted first: a negative child height leaves
    // that much room free. If the three buttons need two lines, the list stops two frame rows
    // above the bottom.
    const int button_lines =
        flow_lines({button_width(load), button_width(stop), button_width(close)}, ImGui::GetContentRegionAvail().x);
    if (ImGui::BeginChild("##basic-issues", ImVec2(0, -button_lines * ImGui::GetFrameHeightWithSpacing()),
                          ImGuiChildFlags_Borders)) {
      for (const auto& row : model.issue_rows()) ImGui::TextUnformatted(row.c_str());
    }
    // Unlike EndTable or EndCombo, EndChild is due even when BeginChild returned false.
    ImGui::EndChild();

    bool first = true;
    for (const auto& [button, label] : {std::pair{basic_button_load, &load}, std::pair{basic_button_stop, &stop}}) {
      if (!first) same_line_if_fits(button_width(*label));
      first = false;
      ImGui::BeginDisabled(!model.button_enabled(button));
      if (ImGui::Button(label->c_str())) result.merge(model.request(button));
      ImGui::EndDisabled();
    }
    same_line_if_fits(button_width(close));
    if (ImGui::Button(close.c_str())) keep_open = false;
  }
  ImGui::End();
  // The title bar's cross and the close button both end here, and requests made earlier in the
  // frame stay in the result.
  if (!keep_open) {
    model.open = false;
    result.closed = true;
  }
  return result;
}

}  // namespace plena::frontend
