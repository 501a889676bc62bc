#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "defs/bios_entry.hpp"
#include "defs/machine_definition.hpp"
#include "session/config_store.hpp"

namespace plena::frontend {

using OptionValues = std::map<std::string, nlohmann::json>;

// One machine the chooser offers.
struct MachineChooserEntry {
  const MachineDefinition* definition = nullptr;  // the catalogue's, which outlives the chooser
  std::vector<const BiosEntry*> missing_bios;     // into the definition's BIOS list; empty when complete
  OptionValues option_values;                     // a value for every option of the definition
  // For each of missing_bios: how a file of its name with another CRC is told ("bios/... está,
  // pero su CRC es ..."), or empty where there is none.
  std::vector<std::string> other_crc;
};

// The chooser's answer: the machine, where to save the choice and the options to change.
struct MachineChoice {
  std::string machine_id;
  ConfigScope scope = ConfigScope::global;
  OptionValues option_values;

  bool operator==(const MachineChoice&) const = default;
};

// State and logic behind both machine choosers. The front ends edit `selected`,
// `search`, `only_complete` and `scope` directly; the operations that read the
// selected entry need `selected` to index one.
struct MachineChooserModel {
  bool open = false;
  std::vector<MachineChooserEntry> entries;
  std::vector<OptionValues> edited_values;  // one per entry, as the user edits them
  std::uint64_t selected = 0;
  std::uint64_t initial = 0;  // the running machine, or the default at start-up
  bool has_game = false;
  bool startup = false;
  bool only_complete = false;
  ConfigScope scope = ConfigScope::global;
  std::string search;

  void set_entries(std::vector<MachineChooserEntry> new_entries, std::string_view preselected_id, bool game_profile,
                   bool at_startup);
  // Distinct group texts (family, or manufacturer without one) in entry order.
  std::vector<std::string> group_names() const;
  bool matches(std::uint64_t index) const;
  // A group is listed only while one of its machines is.
  bool group_listed(std::string_view group) const;
  // The selection follows the filters: a machine they hide gives way to the first one
  // listed, so that what the list highlights is what the details show and Start starts.
  // False when no machine is listed.
  bool keep_selection_listed();
  // "ZX Spectrum 48K (1982)".
  std::string column_text() const;
  std::string info_text() const;
  std::vector<std::string> bios_lines() const;
  void set_option_value(const MachineOption& option, nlohmann::json value);
  std::string value_label(const MachineOption& option, const nlohmann::json& value) const;
  bool restart_needed() const;
  MachineChoice take_choice();

 private:
  OptionValues changed_options() const;
};

// The group an entry is filed under.
std::string_view machine_group_text(const MachineDefinition& definition);

}  // namespace plena::frontend
