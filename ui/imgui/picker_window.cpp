#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "defs/display_name.hpp"
#include "defs/translations.hpp"
#include "defs/ui_language.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "ui/imgui/flow_layout.hpp"
#include "ui/imgui/imgui_ui.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {

namespace {

constexpr std::uint16_t tree_apply = 0x100;
constexpr std::uint16_t tree_expand_all = tree_apply | 1;
constexpr std::uint16_t tree_collapse_all = tree_apply | 0;
constexpr std::size_t tab_count = 4;
constexpr float list_width = 220;
// An option's control narrower than this goes under its label instead of beside it.
constexpr float min_control_width = 100;

std::string translated(std::string_view text) {
  const TranslationTable* table = active_translations();
  return std::string(table != nullptr ? translate(*table, text, current_ui_language()) : text);
}

void text(const std::string& value) { ImGui::TextUnformatted(value.data(), value.data() + value.size()); }

// A range value kept as the option's own doubles: the float slider may hand back a bound
// a little past them (float 0.1 is above double 0.1) or, typed in, far past them.
double clamp_range(const MachineOption& option, float value) {
  return std::clamp(static_cast<double>(value), option.min, std::max(option.min, option.max));
}

// One row of an option tab; changes go into the selected entry's values.
void option_editor(MachineChooserModel& model, const MachineOption& option) {
  const auto label = "##" + option.id;
  const auto& values = model.edited_values.at(model.selected);
  const auto stored = values.find(option.id);
  const nlohmann::json current = stored != values.end() ? stored->second : option.default_value;
  // Beside its label while both fit the pane, else under it, the label wrapped when it
  // is wider than the pane on its own.
  const auto name = translated(option.label);
  // Up to the pane's visible edge, which a pane scrolled sideways no longer sets.
  const float avail =
      std::min(ImGui::GetContentRegionAvail().x, ImGui::GetCurrentWindow()->DC.TextWrapPos - ImGui::GetCursorPosX());
  const float rest = avail - text_width(name) - ImGui::GetStyle().ItemSpacing.x;
  float control = option.type == OptionType::toggle ? ImGui::GetFrameHeight() : min_control_width;
  // A choice box shows its value whole whichever value is picked: as wide as the longest,
  // its arrow and padding included, even where the pane must scroll sideways to show it.
  float least = 0;
  if (option.type == OptionType::choice) {
    const auto& style = ImGui::GetStyle();
    for (const auto& choice : option.values) {
      least =
          std::max(least, text_width(translated(choice.label)) + ImGui::GetFrameHeight() + 2 * style.FramePadding.x);
    }
    control = std::max(control, least);
  }
  if (rest >= control) {
    text(name);
    ImGui::SameLine();
    if (option.type != OptionType::toggle)
      ImGui::SetNextItemWidth(std::max(std::min(ImGui::CalcItemWidth(), rest), least));
  } else {
    ImGui::TextWrapped("%s", name.c_str());
    if (option.type != OptionType::toggle)
      ImGui::SetNextItemWidth(std::max(std::min(ImGui::CalcItemWidth(), avail), least));
  }
  switch (option.type) {
    case OptionType::choice: {
      const auto preview = model.value_label(option, current);
      const bool open = ImGui::BeginCombo(label.c_str(), preview.c_str());
      // ImGui names its other controls to the item log but not a choice box.
      ImGuiContext& g = *ImGui::GetCurrentContext();
      if (g.LastItemData.ID == ImGui::GetID(label.c_str())) {
        IMGUI_TEST_ENGINE_ITEM_INFO(g.LastItemData.ID, label.c_str(), g.LastItemData.StatusFlags);
      }
      if (open) {
        for (const auto& choice : option.values) {
          const auto item = fmt::format("{}##{}", translated(choice.label), choice.id);
          const bool selected = current.is_string() && current.get<std::string>() == choice.id;
          if (ImGui::Selectable(item.c_str(), selected)) model.set_option_value(option, choice.id);
        }
        ImGui::EndCombo();
      }
      break;
    }
    case OptionType::toggle: {
      bool on = current.is_boolean() && current.get<bool>();
      if (ImGui::Checkbox(label.c_str(), &on)) model.set_option_value(option, on);
      break;
    }
    case OptionType::range: {
      float value = current.is_number() ? current.get<float>() : static_cast<float>(option.min);
      if (ImGui::SliderFloat(label.c_str(), &value, static_cast<float>(option.min), static_cast<float>(option.max),
                             "%.3f", ImGuiSliderFlags_None)) {
        model.set_option_value(option, clamp_range(option, value));
      }
      break;
    }
  }
}

void detail_pane(MachineChooserModel& model, float below) {
  // A choice box too wide for a narrow window is reached by scrolling sideways; the texts
  // still wrap at the pane's visible edge, not at that box's.
  if (ImGui::BeginChild("##detail", ImVec2(0, -below), ImGuiChildFlags_None, ImGuiWindowFlags_HorizontalScrollbar)) {
    const ImGuiWindow* pane = ImGui::GetCurrentWindow();
    ImGui::PushTextWrapPos(pane->InnerRect.Max.x - pane->Pos.x);
    const auto greyed = [](const std::string& line) {
      ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
      text(line);
      ImGui::PopStyleColor();
    };
    text(model.column_text());
    greyed(model.info_text());
    for (const auto& line : model.bios_lines()) greyed("  " + line);
    ImGui::Separator();
    const auto& options = model.entries.at(model.selected).definition->options;
    if (ImGui::BeginTabBar("##tabs")) {
      for (std::size_t tab = 0; tab < tab_count; ++tab) {
        const auto on_tab = [&](const MachineOption& o) { return static_cast<std::size_t>(o.tab) == tab; };
        if (std::none_of(options.begin(), options.end(), on_tab)) continue;
        // The tab texts follow the option tabs in order.
        const auto title = window_label(ui_text_after(UiText::chooser_tab_general, tab), "text");
        if (ImGui::BeginTabItem(title.c_str())) {
          for (const auto& option : options) {
            if (on_tab(option)) option_editor(model, option);
          }
          ImGui::EndTabItem();
        }
      }
      ImGui::EndTabBar();
    }
    ImGui::PopTextWrapPos();
  }
  ImGui::EndChild();
}

void scope_radio(MachineChooserModel& model, UiText text_id, ConfigScope scope, bool enabled) {
  const auto label = window_label(text_id, "text");
  same_line_if_fits(box_width(label));
  ImGui::BeginDisabled(!enabled);
  if (ImGui::RadioButton(label.c_str(), model.scope == scope) && enabled) model.scope = scope;
  ImGui::EndDisabled();
}

// The height of a text wrapped at `width`.
float wrapped_height(std::string_view text, float width) {
  return ImGui::CalcTextSize(text.data(), text.data() + text.size(), false, width).y;
}

}  // namespace

void ImGuiUi::machine_list(MachineChooserModel& model) {
  ImGui::SetNextItemWidth(-1);
  if (ImGui::InputTextWithHint("##search", std::string(ui_text(UiText::chooser_search)).c_str(), picker_search_.data(),
                               picker_search_.size())) {
    model.search.assign(picker_search_.data(), strnlen(picker_search_.data(), picker_search_.size()));
  }
  bool only_complete = model.only_complete;
  if (ImGui::Checkbox(window_label(UiText::chooser_only_complete_bios, "text").c_str(), &only_complete))
    model.only_complete = only_complete;
  // Side by side when both labels fit half the pane, else one under the other.
  const auto expand = window_label(UiText::chooser_expand_all, "expand");
  const auto collapse = window_label(UiText::chooser_collapse_all, "collapse");
  const float avail = ImGui::GetContentRegionAvail().x;
  const float half = (avail - ImGui::GetStyle().ItemSpacing.x) / 2.0f;
  const bool paired = std::max(button_width(expand), button_width(collapse)) <= half;
  const float width = paired ? half : std::max(avail, std::max(button_width(expand), button_width(collapse)));
  if (ImGui::Button(expand.c_str(), ImVec2(width, 0))) picker_tree_request_ = tree_expand_all;
  if (paired) ImGui::SameLine();
  if (ImGui::Button(collapse.c_str(), ImVec2(width, 0))) picker_tree_request_ = tree_collapse_all;
  ImGui::Separator();

  const auto request = picker_tree_request_;
  picker_tree_request_ = static_cast<std::uint16_t>(request & 0xFF);
  for (const auto& group : model.group_names()) {
    // A heading without machines under it would read as a machine of the group above.
    if (!model.group_listed(group)) continue;
    if ((request & tree_apply) != 0) ImGui::SetNextItemOpen((request & 0xFF) != 0, ImGuiCond_Always);
    if (!ImGui::TreeNodeEx(group.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
    for (std::uint64_t i = 0; i < model.entries.size(); ++i) {
      const auto& definition = *model.entries[i].definition;
      if (machine_group_text(definition) != group || !model.matches(i)) continue;
      const bool greyed = !model.entries[i].missing_bios.empty();
      if (greyed) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
      const auto label =
          fmt::format("{}{}##{}", i == model.initial ? "* " : "", machine_display_name(definition), definition.id);
      if (ImGui::Selectable(label.c_str(), i == model.selected)) model.selected = i;
      if (greyed) ImGui::PopStyleColor();
    }
    ImGui::TreePop();
  }
}

std::optional<MachineChoice> ImGuiUi::machine_picker(MachineChooserModel& model) {
  if (!model.open || model.entries.empty()) {
    picker_shown_ = false;
    return std::nullopt;
  }
  if (!picker_shown_) {
    // A fresh opening starts with an empty search field, as the model's search does.
    picker_search_.fill('\0');
    picker_shown_ = true;
  }
  model.selected = std::min<std::uint64_t>(model.selected, model.entries.size() - 1);
  const bool listed = model.keep_selection_listed();
  const auto* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowSize(ImVec2(std::min(viewport->WorkSize.x, 680.0f), std::min(viewport->WorkSize.y, 420.0f)),
                           ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowPos(
      ImVec2(viewport->WorkPos.x + viewport->WorkSize.x * 0.5f, viewport->WorkPos.y + viewport->WorkSize.y * 0.5f),
      ImGuiCond_FirstUseEver, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), viewport->WorkSize);
  const auto title = format_text("{}###hardware", ui_text(model.startup ? UiText::chooser_title : UiText::hardware));
  bool keep_open = true;
  std::optional<MachineChoice> result;
  if (ImGui::Begin(title.c_str(), &keep_open)) {
    const auto& style = ImGui::GetStyle();
    // Wide enough for the filter's check box where the window allows; machine names
    // longer than the list scroll it sideways.
    const float wanted = box_width(window_label(UiText::chooser_only_complete_bios, "text")) +
                         2 * style.WindowPadding.x + style.ScrollbarSize;
    const float width = std::max(list_width, std::min(wanted, 0.45f * ImGui::GetContentRegionAvail().x));
    if (ImGui::BeginChild("##machines", ImVec2(width, 0), ImGuiChildFlags_Borders,
                          ImGuiWindowFlags_HorizontalScrollbar)) {
      machine_list(model);
    }
    ImGui::EndChild();
    ImGui::SameLine();
    ImGui::BeginGroup();
    const bool restart = model.restart_needed();
    const auto cancel = window_label(UiText::chooser_cancel, "text");
    const auto accept = format_text("{}###accept", ui_text(model.startup ? UiText::chooser_start
                                                           : restart     ? UiText::chooser_apply_and_restart
                                                                         : UiText::chooser_ok));
    // Room under the details for what follows, each row wrapped at the pane's width.
    const float pane = ImGui::GetContentRegionAvail().x;
    const float row = ImGui::GetFrameHeightWithSpacing();
    float below = flow_lines({button_width(cancel), button_width(accept)}, pane) * row;
    if (model.startup) {
      below += wrapped_height(ui_text(UiText::chooser_default_note), pane) + style.ItemSpacing.y;
    } else {
      below += flow_lines({text_width(ui_text(UiText::chooser_apply_to)),
                           box_width(window_label(UiText::chooser_scope_game, "text")),
                           box_width(window_label(UiText::chooser_scope_system, "text")),
                           box_width(window_label(UiText::chooser_scope_everything, "text"))},
                          pane) *
               row;
    }
    if (restart) below += wrapped_height(ui_text(UiText::chooser_restart_note), pane) + style.ItemSpacing.y;
    detail_pane(model, std::max(3.5f * row, below));
    if (model.startup) {
      disabled_text_wrapped(ui_text(UiText::chooser_default_note));
    } else {
      text(std::string(ui_text(UiText::chooser_apply_to)));
      scope_radio(model, UiText::chooser_scope_game, ConfigScope::game, model.has_game);
      scope_radio(model, UiText::chooser_scope_system, ConfigScope::system, true);
      scope_radio(model, UiText::chooser_scope_everything, ConfigScope::global, true);
    }
    if (restart) disabled_text_wrapped(ui_text(UiText::chooser_restart_note));
    if (ImGui::Button(cancel.c_str())) model.open = false;
    same_line_if_fits(button_width(accept));
    // Nothing listed: no machine to start.
    ImGui::BeginDisabled(!listed);
    const bool accepted = ImGui::Button(accept.c_str()) && listed;
    ImGui::EndDisabled();
    ImGui::EndGroup();
    if (accepted && model.open) result = model.take_choice();
  }
  ImGui::End();
  if (!keep_open) model.open = false;
  if (!model.open) picker_shown_ = false;
  return result;
}

}  // namespace plena::frontend
