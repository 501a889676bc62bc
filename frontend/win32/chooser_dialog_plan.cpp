/*
 * Works out the machine chooser's captions, tabs, option rows and tree from a MachineChooserModel
 * and a machine definition, without touching a window. Numbers given out in one function are
 * undone in another: plan_option_rows numbers the controls and option_of_control maps an id back,
 * while plan_chooser_tree stores entry index + 1 and select_tree_item subtracts it again. Row
 * plans point into the definition's options, so those must stay in place while the rows are in
 * use.
 */
#include "frontend/win32/chooser_dialog_plan.hpp"

#include <algorithm>
#include <cmath>

#include "defs/display_name.hpp"
#include "defs/translations.hpp"
#include "defs/ui_language.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend::win32 {

namespace {
constexpr int option_row_top = 77;
constexpr int option_row_step = 18;
// Bounds both the scan for tabs and the clamp of tab texts; an option whose tab is 4 or more gets
// no tab.
constexpr std::uint32_t category_count = 4;
}  // namespace

UiText chooser_title_text(bool first_choice) noexcept {
  return first_choice ? UiText::chooser_title : UiText::hardware;
}

UiText chooser_confirm_text(const MachineChooserModel& model) {
  // Startup is decided first, so the start caption wins even when a restart would be needed.
  if (model.startup) return UiText::chooser_start;
  return model.restart_needed() ? UiText::chooser_apply_and_restart : UiText::chooser_ok;
}

std::optional<UiText> chooser_restart_note(const MachineChooserModel& model) {
  if (model.restart_needed()) return UiText::chooser_restart_note;
  return std::nullopt;
}

int range_position(const MachineOption& option, const nlohmann::json& value) {
  const double width = option.max - option.min;
  // Written as a negated test so that a NaN width is caught along with zero and negative ones,
  // before the division.
  if (!(width > 0)) return 0;
  const double v = value.is_number() ? value.get<double>() : option.min;
  // With a range of 0.5 to 2.0, the value 1.25 gives 0.75 / 1.5 * 100 = 50.
  return static_cast<int>(std::lround((v - option.min) / width * trackbar_steps));
}

// Undoes range_position: 50 in a range of 0.5 to 2.0 gives 1.25 again. Values between two steps do
// not survive the round trip: in a range of 0 to 1, 0.333 goes to position 33 and comes back as
// 0.33.
nlohmann::json range_value(const MachineOption& option, int position) {
  return nlohmann::json(static_cast<double>(position) * (option.max - option.min) / trackbar_steps + option.min);
}

std::vector<std::uint32_t> chooser_tab_categories(const MachineDefinition& definition) {
  std::vector<std::uint32_t> categories;
  for (std::uint32_t category = 0; category < category_count; ++category) {
    if (std::any_of(definition.options.begin(), definition.options.end(),
                    [&](const MachineOption& o) { return static_cast<std::uint32_t>(o.tab) == category; })) {
      categories.push_back(category);
    }
  }
  return categories;
}

UiText chooser_tab_text(std::uint32_t category) noexcept {
  // The tab texts follow the categories in order.
  return ui_text_after(UiText::chooser_tab_general, std::min(category, category_count - 1));
}

std::vector<OptionRowPlan> plan_option_rows(const MachineDefinition& definition, std::uint32_t category) {
  std::vector<OptionRowPlan> rows;
  for (const MachineOption& option : definition.options) {
    if (static_cast<std::uint32_t>(option.tab) != category) continue;
    // Counts the rows kept so far, not the options passed, so ids and rows have no gaps: the third
    // option of a tab gets id 302 and top 77 + 36 = 113. Numbering restarts for each category, so
    // an id means something only together with the rows of its own tab.
    const int k = static_cast<int>(rows.size());
    rows.push_back({&option, first_option_control_id + k, option_row_top + option_row_step * k});
  }
  return rows;
}

const MachineOption* option_of_control(const std::vector<OptionRowPlan>& rows, int id) {
  if (id < first_option_control_id) return nullptr;
  const auto index = static_cast<std::size_t>(id - first_option_control_id);
  // With three rows, id 302 finds the third option and 303 finds none.
  return index < rows.size() ? rows[index].option : nullptr;
}

// Returns a reference into the model or into the option, so it must not be kept past a change to
// either.
const nlohmann::json& current_option_value(const MachineChooserModel& model, const MachineOption& option) {
  if (model.selected < model.edited_values.size()) {
    const OptionValues& edited = model.edited_values[model.selected];
    if (const auto found = edited.find(option.id); found != edited.end()) return found->second;
  }
  return option.default_value;
}

std::optional<std::size_t> choice_value_index(const MachineOption& option, const nlohmann::json& value) {
  for (std::size_t i = 0; i < option.values.size(); ++i) {
    // The type test has to come first, as get_ref throws on a value that is not a string. The
    // number 3 therefore never matches an id "3".
    if (value.is_string() && value.get_ref<const std::string&>() == option.values[i].id) return i;
  }
  return std::nullopt;
}

std::string translated_label(const std::string& label) {
  const TranslationTable* table = active_translations();
  return std::string(table != nullptr ? translate(*table, label, current_ui_language()) : std::string_view(label));
}

std::vector<ChooserTreeGroup> plan_chooser_tree(const MachineChooserModel& model) {
  std::vector<ChooserTreeGroup> groups;
  // The outer loop fixes the order of the groups, and the inner one keeps the model's entry order
  // within each group.
  for (const std::string& name : model.group_names()) {
    ChooserTreeGroup group{name, {}};
    for (std::uint64_t i = 0; i < model.entries.size(); ++i) {
      const MachineChooserEntry& entry = model.entries[i];
      if (machine_group_text(*entry.definition) != name || !model.matches(i)) continue;
      std::string text = machine_display_name(*entry.definition);
      if (!entry.missing_bios.empty()) text += ui_text(UiText::chooser_bios_missing);
      // Bold marks the model's initial entry, not the currently selected one.
      group.items.push_back({i, i + 1, std::move(text), i == model.initial});
    }
    if (!group.items.empty()) groups.push_back(std::move(group));
  }
  return groups;
}

bool select_tree_item(MachineChooserModel& model, std::uint64_t data) {
  // With three entries, data 1 to 3 select entries 0 to 2, while 0 and 4 are refused.
  if (data == 0 || data - 1 >= model.entries.size()) return false;
  model.selected = data - 1;
  return true;
}

void choose_scope(MachineChooserModel& model, ConfigScope scope) {
  if (model.startup) return;
  if (scope == ConfigScope::game && !model.has_game) return;
  model.scope = scope;
}

}  // namespace plena::frontend::win32
