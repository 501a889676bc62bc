/*
 * Builds machine chooser entries for tests from the embedded definitions. It scans a temporary
 * BIOS folder into an index, then looks up the missing files of each definition that is not
 * hidden.
 */
#include "catalogue_entries.hpp"

#include "archive/bios_index.hpp"
#include "archive/rom_set.hpp"
#include "data/embedded_data.hpp"
#include "defs/definition_catalogue.hpp"
#include "support/temp_dir.hpp"
#include "util/log.hpp"

namespace plena::frontend {

namespace {

// Read once: the entries point into it.
const std::vector<MachineDefinition>& catalogue() {
  static const std::vector<MachineDefinition> definitions =
      load_definition_catalogue(load_embedded_data_files().definitions).definitions;
  return definitions;
}

}  // namespace

std::vector<MachineChooserEntry> catalogue_entries(const std::filesystem::path& rom) {
  test::TempDir folder;
  // An empty path leaves the folder empty. The copy keeps the file's own name, and a failed copy
  // throws.
  if (!rom.empty()) std::filesystem::copy_file(rom, folder / rom.filename());
  const Logger quiet;
  const auto index = archive::scan_bios_folder(folder.path(), nullptr, quiet, {});
  std::vector<MachineChooserEntry> entries;
  for (const auto& definition : catalogue()) {
    if (definition.hidden) continue;
    // The entry stores the definition's address, which stays valid because catalogue() returns a
    // reference to a static list; looping over a copy would leave it dangling.
    MachineChooserEntry entry{&definition, archive::missing_bios_files(definition, index), {}};
    for (const auto& option : definition.options) entry.option_values[option.id] = option.default_value;
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace plena::frontend
