#pragma once
// The machine chooser dialog's own decisions: its captions, the tabs a machine gets, where
// each option's editor goes, the trackbar's mapping of a range, and what the tree shows.
// The rules of choosing are MachineChooserModel's; the Win32 dialog only carries these out.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/ui_text.hpp"
#include "ui/machine_chooser_model.hpp"

namespace plena::frontend::win32 {

inline constexpr std::uint16_t chooser_width = 400;
inline constexpr std::uint16_t chooser_height = 250;
inline constexpr int first_option_control_id = 300;
inline constexpr int trackbar_steps = 100;

// "Choose machine" at the first start, "Hardware" from the menus.
UiText chooser_title_text(bool first_choice) noexcept;
// "Start" in first choice; else "Apply and restart" when applying restarts, "OK" when not.
UiText chooser_confirm_text(const MachineChooserModel& model);
// The restart note's text id, none when applying does not restart.
std::optional<UiText> chooser_restart_note(const MachineChooserModel& model);

// The trackbar position of a range option's value: a value that is not a number reads as
// the minimum; a range without width puts the thumb at 0.
int range_position(const MachineOption& option, const nlohmann::json& value);
// A trackbar position back as the option's value, always a JSON floating-point number.
nlohmann::json range_value(const MachineOption& option, int position);

// The categories (0 general .. 3 advanced) in which the definition has options, in order:
// one tab each.
std::vector<std::uint32_t> chooser_tab_categories(const MachineDefinition& definition);
// The tab text of a category.
UiText chooser_tab_text(std::uint32_t category) noexcept;

// One option on the shown tab: its control id and the top of its row in dialog units.
// Every option takes a row and an id, even of a type without an editor.
struct OptionRowPlan {
  const MachineOption* option = nullptr;
  int id = 0;
  int y = 0;
};
std::vector<OptionRowPlan> plan_option_rows(const MachineDefinition& definition, std::uint32_t category);
// The row of a control id, when the id belongs to the shown tab.
const MachineOption* option_of_control(const std::vector<OptionRowPlan>& rows, int id);

// The selected entry's edited value of the option, else the option's default.
const nlohmann::json& current_option_value(const MachineChooserModel& model, const MachineOption& option);
// The position of the value in a choice option's list; none when no value's id equals it.
std::optional<std::size_t> choice_value_index(const MachineOption& option, const nlohmann::json& value);
// An option's or a value's label in the interface language.
std::string translated_label(const std::string& label);

// The tree: the groups that have a shown entry, each with its shown entries. Item data is
// the entry index + 1 (0 marks a group item).
struct ChooserTreeItem {
  std::uint64_t entry = 0;
  std::uint64_t data = 0;
  std::string text;
  bool bold = false;
};
struct ChooserTreeGroup {
  std::string name;
  std::vector<ChooserTreeItem> items;
};
std::vector<ChooserTreeGroup> plan_chooser_tree(const MachineChooserModel& model);

// A tree item chosen by its data: an entry's item selects it (true: show that machine);
// group items and data past the entries change nothing.
bool select_tree_item(MachineChooserModel& model, std::uint64_t data);
// A scope radio: ignored in first choice, and the game scope without a game.
void choose_scope(MachineChooserModel& model, ConfigScope scope);

}  // namespace plena::frontend::win32
