#include "frontend/media_drives.hpp"

#include <algorithm>

#include "defs/definition_catalogue.hpp"
#include "defs/ui_language.hpp"
#include "session/core_host.hpp"
#include "util/file_name.hpp"

namespace plena::frontend {

std::vector<std::uint32_t> drive_indices(const EmulationSession* session, std::uint32_t kind) {
  std::vector<std::uint32_t> indices;
  if (!session) return indices;
  const std::vector<MediaUnitInfo> units = session->media_snapshot();
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (units[i].kind == kind) indices.push_back(static_cast<std::uint32_t>(i));
  }
  return indices;
}

std::optional<std::uint32_t> playlist_drive(const RunInfo& run, const std::vector<MediaUnitInfo>& units) {
  if (run.playlist_unit || run.playlist_name.empty()) return run.playlist_unit;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (units[i].loaded != 0 && units[i].medium_name == run.playlist_name) return static_cast<std::uint32_t>(i);
  }
  return std::nullopt;
}

std::string shown_content_name(const RunInfo& run, const EmulationSession* session) {
  // A list's medium changes under the same content: the title follows the one put in.
  if (run.playlist && !run.playlist_name.empty()) return last_path_component(run.playlist_name);
  const std::string& content = run.content_name;
  if (!content.empty() || !session) return content;
  for (const MediaUnitInfo& unit : session->media_snapshot()) {
    if (unit.loaded != 0 && !unit.medium_name.empty()) return last_path_component(unit.medium_name);
  }
  return {};
}

std::string drive_name(const MachineDefinition* definition, std::uint64_t ordinal) {
  std::string name;
  if (definition && ordinal < definition->disk_drives.size() && !definition->disk_drives[ordinal].empty()) {
    name = definition->disk_drives[ordinal];
  } else {
    name = std::string(1, static_cast<char>('A' + std::min<std::uint64_t>(ordinal, 25)));
  }
  return format_text(current_ui_text(UiText::drive_number), name);
}

nlohmann::json core_machine_info(const Launcher& launcher, const MachineDefinition* definition) {
  if (!definition) return nlohmann::json::object();
  for (const CoreRecord& core : launcher.cores) {
    if (core.id != definition->core) continue;
    auto info = CoreHost::machine_info(core, *definition);
    return info ? *info : nlohmann::json::object();
  }
  return nlohmann::json::object();
}

std::string proposed_machine(const Launcher& launcher, const std::filesystem::path& content,
                             const MachineDefinition& refusing, const MachineDefinition* previous, std::string named) {
  if (previous && previous != &refusing && launcher.machine_takes(content, *previous)) return previous->id;
  // The core read the file and named its machine: a guess from the file's first bytes
  // would offer another one than the log names (a damaged +3 disk looks like an MSX one).
  if (!named.empty() && named != refusing.id && find_definition(launcher.catalogue.definitions, named)) return named;
  if (auto suggested = launcher.suggest_machine(content, refusing)) return *suggested;
  return named;
}

}  // namespace plena::frontend
