#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "session/config_store.hpp"
#include "util/log.hpp"

namespace plena::config {

// A layer file is never read past this size.
inline constexpr std::uint64_t config_file_limit = 1048576;

// The layer document of a file: always an object carrying "schema_version" 1. An absent
// file gives nothing and leaves `error` empty; any other failure gives nothing and the
// reason in `error`; `unreadable`, when given, tells a file that could not be read at all
// (held by another program) from one read and found bad.
std::optional<nlohmann::json> read_config_file(const std::filesystem::path& path, std::string& error,
                                               bool* unreadable = nullptr);

// The configuration layers as JSON files under the user's config folder:
// "global.json", "<machine>/system.json" and "games/<crc32>.json". Nothing is cached:
// every load reads its file again and every save reads, merges and rewrites it whole.
class FileConfigStore final : public ConfigStore {
 public:
  FileConfigStore(std::filesystem::path config_dir, Logger logger);

  std::filesystem::path file_path(const ConfigTarget& target) const override;
  ConfigLayer load(const ConfigTarget& target) const override;
  // Merges `patch` into the file as a JSON Merge Patch and writes it back with
  // "schema_version" 1. An existing file that cannot be read as a layer is first set
  // aside as "<file>.bak" (".bak2", … beside earlier ones), so a save never silently wipes
  // members it could not see.
  std::expected<void, ConfigSaveError> save(const ConfigTarget& target, const nlohmann::json& patch) override;
  std::expected<void, ConfigSaveError> remove(const ConfigTarget& target) override;

 private:
  // A layer is read again by every part of a run that needs it; what is wrong with it is
  // told once a run.
  void warn_once(std::string text) const;

  std::filesystem::path config_dir_;
  Logger logger_;
  mutable std::mutex warned_mutex_;
  mutable std::set<std::string> warned_;
};

}  // namespace plena::config
