#pragma once
#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "archive/bios_index.hpp"
#include "data/embedded_data.hpp"
#include "defs/definition_catalogue.hpp"
#include "defs/machine_definition.hpp"
#include "defs/translations.hpp"
#include "sdk/plena_core.h"
#include "session/config_store.hpp"
#include "session/core_host.hpp"
#include "session/launch_request.hpp"
#include "session/session_config.hpp"
#include "util/log.hpp"
#include "util/user_folders.hpp"

namespace plena {

// The limits of every BIOS folder scan and ROM resolution.
inline constexpr archive::BiosScanLimits launcher_bios_limits{
    {0x10000000, 0x4000000, 0x10000}, 0x4000000, 2048, 0x100000, 100000};

// The start-up object through which the program reaches its machines: the catalogue,
// the translations of its texts, the registered cores and the configuration. Built once;
// only the BIOS index is filled later, on first use.
class Launcher {
 public:
  // Problems in the data are logged as warnings and never make construction fail. The
  // configuration store comes from above: its files are the configuration library's.
  Launcher(UserFolders folders, const EmbeddedData& data, const plena_core_entry_fn* entries, std::size_t entry_count,
           Logger logger, std::unique_ptr<ConfigStore> config_store);

  std::expected<SessionSetup, LaunchError> make_session_config(const LaunchRequest& request);
  const archive::BiosIndex& bios_index();
  // The required ROMs of the definition that the bios folder lacks. The index may rest on
  // a stale cache, so before it calls a ROM missing the files are read once more.
  std::vector<const BiosEntry*> missing_bios(const MachineDefinition& definition);
  // Reads the bios folder again when the index took records from its cache unread; true
  // when the files disagreed and the index (and its cache) changed.
  bool recheck_bios_index();
  // Another catalogue machine for a file `running` does not take, or nothing.
  std::optional<std::string> suggest_machine(const std::filesystem::path& path, const MachineDefinition& running) const;
  // Whether `machine` takes the file, as far as its name and first bytes tell; true when
  // the file cannot be read or named here, leaving the answer to the machine itself.
  bool machine_takes(const std::filesystem::path& path, const MachineDefinition& machine) const;
  bool core_is_registered(const MachineDefinition& definition) const;
  // One layer of the configuration; empty without a store.
  ConfigLayer load_config(const ConfigTarget& target) const;

  UserFolders folders;
  Logger logger;
  LoadedDefinitions catalogue;
  TranslationTable translations;
  std::vector<CoreRecord> cores;
  std::unique_ptr<ConfigStore> config;
  std::vector<std::string> extensions;  // every extension some definition takes, first seen first
  std::optional<archive::BiosIndex> bios;

 private:
  // A layer's machine when the catalogue has it; otherwise none, warned once per launcher.
  std::optional<std::string> known_layer_machine(const std::optional<std::string>& machine, ConfigScope scope);
  std::filesystem::path bios_cache_path() const;
  std::set<std::pair<ConfigScope, std::string>> warned_layer_machines_;
};

// The definition's disk extensions when the name is a disk of it, else its tape
// extensions when the name is a tape of it, else none.
std::vector<std::string> same_kind_extensions(const MachineDefinition& definition, std::string_view name);

}  // namespace plena
