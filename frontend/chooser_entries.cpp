/*
 * Builds the list of machines for the chooser, each with its option values and the BIOS files it
 * lacks. The global and game settings are loaded once, the system settings per machine, and
 * `apply_config_options` merges them. Missing files are looked up while the list is built, and
 * again for the whole list if the index was read anew.
 */
#include "frontend/chooser_entries.hpp"

#include <algorithm>

#include "archive/rom_set.hpp"
#include "session/config_options.hpp"

namespace plena::frontend {
namespace {

// Keeps `other_crc` parallel to `missing_bios`, with an empty string where no ROM of another CRC
// was found. Both are replaced, so it can run twice on an entry.
void find_missing(MachineChooserEntry& entry, const archive::BiosIndex& index) {
  entry.missing_bios = archive::missing_bios_files(*entry.definition, index);
  entry.other_crc.clear();
  for (const BiosEntry* file : entry.missing_bios) {
    const auto found = archive::rom_with_other_crc(index, *file);
    entry.other_crc.push_back(found ? archive::other_crc_text(*found, *file) : std::string());
  }
}

}  // namespace

std::vector<MachineChooserEntry> chooser_entries(Launcher& launcher, const RunInfo& running, Logger& logger) {
  std::vector<MachineChooserEntry> entries;
  const ConfigLayer global = launcher.load_config(ConfigTarget{});
  const std::optional<std::uint32_t> crc = running.content_crc32;
  const ConfigLayer game = crc ? launcher.load_config(ConfigTarget{ConfigScope::game, {}, crc}) : ConfigLayer{};
  const archive::BiosIndex& index = launcher.bios_index();
  for (const MachineDefinition& definition : launcher.catalogue.definitions) {
    if (!launcher.core_is_registered(definition)) continue;
    // Compares addresses, so `running.definition` must point into the launcher's own catalogue.
    const bool running_machine = &definition == running.definition;
    if (definition.hidden && !running_machine) continue;
    OptionValues merged;
    if (running_machine) {
      // The running machine shows the values it runs with, not what the saved settings would give
      // now.
      merged = running.option_values;
    } else {
      const ConfigLayer system = launcher.load_config(ConfigTarget{ConfigScope::system, definition.id, {}});
      merged = apply_config_options(definition, global, system, game, logger, crc);
    }
    MachineChooserEntry entry;
    entry.definition = &definition;
    find_missing(entry, index);
    for (const MachineOption& option : definition.options) {
      const auto found = merged.find(option.id);
      entry.option_values[option.id] = found != merged.end() ? found->second : option.default_value;
    }
    entries.push_back(std::move(entry));
  }
  // The index may rest on a stale cache: before the chooser calls a ROM missing, the files
  // are read again (once a run).
  const auto lacking = [](const MachineChooserEntry& entry) { return !entry.missing_bios.empty(); };
  // The recheck is only asked for when something is missing. Option values do not depend on it and
  // stay as they are.
  if (std::ranges::any_of(entries, lacking) && launcher.recheck_bios_index()) {
    for (MachineChooserEntry& entry : entries) find_missing(entry, index);
  }
  return entries;
}

}  // namespace plena::frontend
