/*
 * Holds the state behind choosing a machine. set_entries sorts the offered machines, copies their
 * option values for editing and sets the first selection; the filters, texts and edits then work
 * on that state until take_choice closes the chooser with the answer. `entries` and
 * `edited_values` run in parallel and `selected` and `initial` index them, so none may be
 * reordered or resized alone. Functions that describe or edit the selected machine use at(), which
 * throws when the index is out of range.
 */
#include "ui/machine_chooser_model.hpp"

#include <algorithm>
#include <tuple>

#include <fmt/format.h>

#include "defs/display_name.hpp"
#include "defs/translations.hpp"
#include "defs/ui_language.hpp"
#include "ui/ui_text.hpp"
#include "util/ascii.hpp"

namespace plena::frontend {

// Returns a view, not a copy, so it must not outlive the definition's text.
std::string_view machine_group_text(const MachineDefinition& definition) {
  return definition.family.empty() ? definition.manufacturer : definition.family;
}

void MachineChooserModel::set_entries(std::vector<MachineChooserEntry> new_entries, std::string_view preselected_id,
                                      bool game_profile, bool at_startup) {
  entries = std::move(new_entries);
  // std::string_view compares bytes as unsigned values, a prefix first, as the
  // tree's order wants; the stable sort keeps catalogue order among equals.
  std::stable_sort(entries.begin(), entries.end(), [](const MachineChooserEntry& a, const MachineChooserEntry& b) {
    // The sort dereferences the definitions, so no entry may come with a null one.
    const MachineDefinition& da = *a.definition;
    const MachineDefinition& db = *b.definition;
    // Group first, then year, then name: within a group, a 1982 machine precedes a 1984 one
    // whatever they are called.
    return std::forward_as_tuple(machine_group_text(da), da.year, std::string_view(da.name)) <
           std::forward_as_tuple(machine_group_text(db), db.year, std::string_view(db.name));
  });
  // Copied after the sort, so that one index means the same machine in both lists.
  edited_values.clear();
  for (const MachineChooserEntry& entry : entries) edited_values.push_back(entry.option_values);
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const MachineChooserEntry& entry) {
    return entry.definition->id == preselected_id;
  });
  // An id that is not found falls back to entry 0. `initial` keeps this position for matches and
  // restart_needed while `selected` moves.
  selected = initial = found == entries.end() ? 0 : static_cast<std::uint64_t>(found - entries.begin());
  has_game = game_profile;
  startup = at_startup;
  // Start-up takes precedence: even with a game profile the scope then begins as global.
  scope = startup ? ConfigScope::global : has_game ? ConfigScope::game : ConfigScope::system;
  search.clear();
  only_complete = true;
  // With no machines to offer, the chooser stays closed.
  open = !entries.empty();
}

std::vector<std::string> MachineChooserModel::group_names() const {
  std::vector<std::string> names;
  for (const MachineChooserEntry& entry : entries) {
    const std::string_view group = machine_group_text(*entry.definition);
    if (std::find(names.begin(), names.end(), group) == names.end()) names.emplace_back(group);
  }
  return names;
}

bool MachineChooserModel::matches(std::uint64_t index) const {
  if (index >= entries.size()) return false;
  const MachineChooserEntry& entry = entries[index];
  // The name may contain the search text anywhere, and both are lowered first: "spec" finds "ZX
  // Spectrum 48K".
  if (!search.empty() &&
      ascii_lower(machine_display_name(*entry.definition)).find(ascii_lower(search)) == std::string::npos) {
    return false;
  }
  // The initial machine is exempt from the completeness filter, so it stays listed even with BIOS
  // files missing. The search above can still hide it.
  return !only_complete || entry.missing_bios.empty() || index == initial;
}

bool MachineChooserModel::group_listed(std::string_view group) const {
  for (std::uint64_t i = 0; i < entries.size(); ++i) {
    if (machine_group_text(*entries[i].definition) == group && matches(i)) return true;
  }
  return false;
}

bool MachineChooserModel::keep_selection_listed() {
  if (matches(selected)) return true;
  for (std::uint64_t i = 0; i < entries.size(); ++i) {
    if (matches(i)) {
      selected = i;
      return true;
    }
  }
  // `selected` is left as it was and still points at a hidden machine, so the caller has to heed
  // the false.
  return false;
}

std::string MachineChooserModel::column_text() const {
  const MachineDefinition& definition = *entries.at(selected).definition;
  return fmt::format("{} ({})", machine_display_name(definition), definition.year);
}

std::string MachineChooserModel::info_text() const {
  const MachineChooserEntry& entry = entries.at(selected);
  const MachineDefinition& definition = *entry.definition;
  // 3,500,000 Hz becomes "3.50 MHz"; the point is then replaced by the language's own separator,
  // which may give "3,50 MHz".
  std::string clock = fmt::format("{:.2f} MHz", static_cast<double>(definition.clock_hz) / 1'000'000.0);
  if (const auto point = clock.find('.'); point != std::string::npos) {
    clock.replace(point, 1, ui_text(UiText::chooser_decimal_separator));
  }
  std::string bios;
  if (definition.bios.empty()) {
    bios = ui_text(UiText::chooser_no_bios_needed);
  } else if (!entry.missing_bios.empty()) {
    const std::size_t missing = entry.missing_bios.size();
    bios = format_text(ui_text(number_form(missing, UiText::chooser_files_missing, UiText::chooser_file_missing)),
                       missing);
  } else {
    bios = ui_text(UiText::chooser_complete);
  }
  return format_text(ui_text(UiText::chooser_info_line), definition.manufacturer, ascii_upper(definition.cpu_type),
                     clock, bios);
}

std::vector<std::string> MachineChooserModel::bios_lines() const {
  std::vector<std::string> lines;
  const MachineChooserEntry& entry = entries.at(selected);
  for (std::size_t i = 0; i < entry.missing_bios.size(); ++i) {
    const BiosEntry* file = entry.missing_bios[i];
    // A file of the name is there: "missing" would send the user looking for it.
    if (i < entry.other_crc.size() && !entry.other_crc[i].empty()) {
      lines.push_back(entry.other_crc[i]);
      continue;
    }
    // The CRC is padded to eight hex digits, so 0x1a2b is shown as 00001a2b.
    lines.push_back(
        format_text(ui_text(UiText::chooser_missing_file), file->name, fmt::format("{:08x}", file->crc32), file->size));
  }
  return lines;
}

void MachineChooserModel::set_option_value(const MachineOption& option, nlohmann::json value) {
  // Only the edited copy changes; the entry keeps its original values, which changed_options
  // compares against.
  edited_values.at(selected)[option.id] = std::move(value);
}

std::string MachineChooserModel::value_label(const MachineOption& option, const nlohmann::json& value) const {
  for (const OptionValue& choice : option.values) {
    if (value == nlohmann::json(choice.id)) {
      const TranslationTable* table = active_translations();
      return std::string(table ? translate(*table, choice.label, current_ui_language())
                               : std::string_view(choice.label));
    }
  }
  // A value that matches no listed choice is shown as JSON text, so a string appears with its
  // quotes.
  return value.dump();
}

OptionValues MachineChooserModel::changed_options() const {
  const MachineChooserEntry& entry = entries.at(selected);
  OptionValues changed;
  for (const auto& [id, value] : edited_values.at(selected)) {
    const auto before = entry.option_values.find(id);
    // A value edited back to its original drops out of the result, while an id the entry did not
    // have counts as changed.
    if (before == entry.option_values.end() || before->second != value) changed.emplace(id, value);
  }
  return changed;
}

bool MachineChooserModel::restart_needed() const {
  // At start-up no machine is running yet, so no choice can call for a restart.
  if (startup) return false;
  if (selected != initial) return true;
  const MachineDefinition& definition = *entries.at(selected).definition;
  for (const auto& [id, value] : changed_options()) {
    const auto option = std::find_if(definition.options.begin(), definition.options.end(),
                                     [&](const MachineOption& o) { return o.id == id; });
    // One such option is enough. An id the definition does not list counts as needing a restart,
    // since nothing says it can be applied live.
    if (option == definition.options.end() || option->requires_reset) return true;
  }
  return false;
}

// Hands over just the options that differ, not the full set. The lists stay filled until the next
// set_entries.
MachineChoice MachineChooserModel::take_choice() {
  open = false;
  return {entries.at(selected).definition->id, scope, changed_options()};
}

}  // namespace plena::frontend
