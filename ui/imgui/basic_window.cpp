#include <fmt/format.h>

#include "defs/ui_language.hpp"
#include "imgui.h"
#include "ui/basic_program_model.hpp"
#include "ui/imgui/imgui_ui.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {

namespace {

std::string basic_id(std::string_view label, std::string_view id) { return fmt::format("{}###basic-{}", label, id); }

void text_line(std::uint64_t id) {
    const auto text = ui_text(id);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

// A numbering field: a typed value out of range is brought back into it.
void line_number_field(const char* id, std::uint32_t& field) {
    ImGui::SetNextItemWidth(90);
    int value = static_cast<int>(field);
    if (ImGui::InputInt(id, &value, 1, 100)) field = clamp_line_number(value);
}

// One "what to do when" row: skip or stop.
void policy_row(std::string_view key, std::uint64_t question, std::uint64_t first_answer, std::uint8_t& field,
                bool enabled) {
    ImGui::BeginDisabled(!enabled);
    text_line(question);
    ImGui::SameLine();
    if (ImGui::RadioButton(basic_id(ui_text(first_answer), fmt::format("{}-skip", key)).c_str(), field == 0)) field = 0;
    ImGui::SameLine();
    if (ImGui::RadioButton(basic_id(ui_text(321), fmt::format("{}-stop", key)).c_str(), field == 1)) field = 1;
    ImGui::EndDisabled();
}

}  // namespace

BasicProgramRequests ImGuiUi::basic_program_window(BasicProgramModel& model) {
    BasicProgramRequests result;
    if (!model.open) return result;
    const auto* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowSize(ImVec2(std::min(viewport->WorkSize.x, 600.0f), std::min(viewport->WorkSize.y, 520.0f)),
                             ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowPos(ImVec2(viewport->WorkPos.x + viewport->WorkSize.x * 0.5f,
                                   viewport->WorkPos.y + viewport->WorkSize.y * 0.5f),
                            ImGuiCond_FirstUseEver, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), viewport->WorkSize);
    if (model.focus_request) {
        model.focus_request = false;
        ImGui::SetNextWindowFocus();
    }
    const auto title = format_text("{}###basicprogram", ui_text(308));
    bool keep_open = true;
    if (ImGui::Begin(title.c_str(), &keep_open, ImGuiWindowFlags_NoCollapse)) {
        text_line(309);
        ImGui::SameLine();
        const auto file = model.file_label();
        ImGui::TextUnformatted(file.c_str());
        ImGui::SameLine();
        if (ImGui::Button(basic_id(basic_button_label(basic_button_browse), "browse").c_str())) {
            result.merge(model.request(basic_button_browse));
        }

        if (ImGui::RadioButton(basic_id(basic_method_label(0), "type").c_str(), model.method == 0)) model.method = 0;
        if (ImGui::RadioButton(basic_id(basic_method_label(1), "inject").c_str(), model.method == 1)) model.method = 1;

        bool* const boxes[] = {&model.numbering, &model.clear_first, &model.run_after, &model.fast};
        for (std::uint8_t option = 0; option < 4; ++option) {
            const bool disabled = option == basic_option_fast && !model.typing();
            ImGui::BeginDisabled(disabled);
            ImGui::Checkbox(basic_id(basic_option_label(option), fmt::format("option{}", option)).c_str(),
                            boxes[option]);
            ImGui::EndDisabled();
            if (option == basic_option_numbering) {
                ImGui::BeginDisabled(!model.numbering);
                ImGui::SameLine();
                line_number_field("##basic-start", model.start);
                ImGui::SameLine();
                text_line(315);
                ImGui::SameLine();
                line_number_field("##basic-step", model.step);
                ImGui::EndDisabled();
            }
        }

        policy_row("char", 319, 320, model.on_unknown_char, true);
        policy_row("syntax", 322, 323, model.on_syntax_error, model.typing());

        ImGui::Separator();
        ImGui::TextWrapped("%s", std::string(ui_text(325)).c_str());
        const auto status = model.status_text();
        ImGui::TextUnformatted(status.c_str());
        if (ImGui::BeginChild("##basic-issues", ImVec2(0, -ImGui::GetFrameHeightWithSpacing()),
                              ImGuiChildFlags_Borders)) {
            for (const auto& row : model.issue_rows()) ImGui::TextUnformatted(row.c_str());
        }
        ImGui::EndChild();

        for (const auto& [button, id] : {std::pair{basic_button_load, "load"}, std::pair{basic_button_stop, "stop"}}) {
            ImGui::BeginDisabled(!model.button_enabled(button));
            if (ImGui::Button(basic_id(basic_button_label(button), id).c_str())) result.merge(model.request(button));
            ImGui::EndDisabled();
            ImGui::SameLine();
        }
        if (ImGui::Button(window_label(392, "basic").c_str())) keep_open = false;
    }
    ImGui::End();
    if (!keep_open) {
        model.open = false;
        result.closed = true;
    }
    return result;
}

}  // namespace plena::frontend
