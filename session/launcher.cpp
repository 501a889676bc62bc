/*
 * Builds the program's set of machines at start-up and answers questions about them. The
 * constructor loads the definitions first, since the translation check and the extension list both
 * walk them, and it logs bad data and skips it. The BIOS index is read on first use and kept in
 * `bios`; the methods that look for ROMs share it and may refresh it from disk. The questions
 * about files load the content and judge it against the definitions.
 */
#include "session/launcher.hpp"

#include <algorithm>

#include "archive/bios_cache.hpp"
#include "archive/rom_set.hpp"
#include "defs/content_file.hpp"
#include "defs/media_kinds.hpp"
#include "session/archive_containers.hpp"
#include "session/machine_suggestion.hpp"
#include "util/file_name.hpp"

namespace plena {

Launcher::Launcher(UserFolders folders_in, const EmbeddedData& data, const plena_core_entry_fn* entries,
                   std::size_t entry_count, Logger logger_in, std::unique_ptr<ConfigStore> config_store)
    : folders(std::move(folders_in)),
      logger(std::move(logger_in)),
      catalogue(load_definition_catalogue(data.definitions)),
      config(std::move(config_store)) {
  for (const auto& issue : catalogue.issues) logger.warn("definicion descartada: {}", issue.text());

  if (!data.translations_text.empty()) {
    if (auto table = read_translations(data.translations_path, data.translations_text)) {
      translations = std::move(*table);
    } else {
      logger.warn("traducciones de las definiciones: {}", translation_issue_text(table.error()));
    }
    for (const auto& definition : catalogue.definitions) {
      for (const auto& issue : untranslated_texts(definition, translations)) logger.warn("{}", issue.text());
    }
  }

  for (std::size_t i = 0; i < entry_count; ++i) {
    // A rejected core costs only itself; the loop goes on with the next entry.
    if (auto registered = register_core(cores, entries[i]); !registered) {
      logger.warn("core descartado: {}", registered.error().message);
    }
  }

  for (const auto& definition : catalogue.definitions) {
    for (auto& extension : media_extensions(definition, "")) {
      // Definitions share many extensions. Lists of dsk, cas and then cas, rom give dsk, cas, rom.
      if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end()) {
        extensions.push_back(std::move(extension));
      }
    }
  }
}

std::filesystem::path Launcher::bios_cache_path() const { return folders.config / "bios-index.json"; }

const archive::BiosIndex& Launcher::bios_index() {
  if (!bios) bios = archive::load_bios_index(folders.bios, bios_cache_path(), logger, launcher_bios_limits);
  return *bios;
}

bool Launcher::recheck_bios_index() {
  // Called for its side effect: it fills `bios`, which the next line dereferences.
  bios_index();
  // Nothing came from the cache, so the files were already read and a second pass would tell
  // nothing new.
  if (bios->from_cache == 0) return false;
  return archive::reread_bios_index(*bios, folders.bios, bios_cache_path(), logger, launcher_bios_limits);
}

std::vector<const BiosEntry*> Launcher::missing_bios(const MachineDefinition& definition) {
  auto missing = archive::missing_bios_files(definition, bios_index());
  // The slower reread happens only when something seems missing, and the list is worked out again
  // only if the index changed.
  if (!missing.empty() && recheck_bios_index()) missing = archive::missing_bios_files(definition, *bios);
  return missing;
}

// A definition can be in the catalogue while its core was never registered or was discarded at
// start-up.
bool Launcher::core_is_registered(const MachineDefinition& definition) const {
  return std::any_of(cores.begin(), cores.end(), [&](const CoreRecord& core) { return core.id == definition.core; });
}

ConfigLayer Launcher::load_config(const ConfigTarget& target) const {
  if (!config) return {};
  return config->load(target);
}

std::optional<std::string> Launcher::suggest_machine(const std::filesystem::path& path,
                                                     const MachineDefinition& running) const {
  const ArchiveContainers containers;
  // Uses the extensions of all definitions, not just those of `running`, because the file may
  // belong to another machine.
  const auto content = load_content_file(containers, path, extensions);
  if (!content) return std::nullopt;
  // The filter keeps out machines whose core is not registered, as they could not be started.
  return suggest_machine_candidates(
      catalogue.definitions, running, content->name, content->bytes,
      [this](const MachineDefinition& definition) { return core_is_registered(definition); });
}

bool Launcher::machine_takes(const std::filesystem::path& path, const MachineDefinition& machine) const {
  const ArchiveContainers containers;
  const auto content = load_content_file(containers, path, extensions);
  if (!content) return true;
  // Takes the name of the loaded content rather than of `path`, since the two can differ when the
  // file is an archive.
  const std::string extension = lowercase_extension(content->name);
  return extension.empty() || content_matches_core(extension, content->bytes, machine);
}

std::vector<std::string> same_kind_extensions(const MachineDefinition& definition, std::string_view name) {
  const std::string extension = lowercase_extension(name);
  // Disk is tried first, so an extension listed under both kinds gives the disk list.
  for (const char* kind : {"disk", "tape"}) {
    auto list = media_extensions(definition, kind);
    if (std::find(list.begin(), list.end(), extension) != list.end()) return list;
  }
  return {};
}

}  // namespace plena
