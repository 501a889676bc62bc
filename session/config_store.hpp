#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "util/log.hpp"

namespace plena {

enum class ConfigScope : std::int32_t { global = 0, system = 1, game = 2 };

// One layer file: the system layer is named by the machine, the game layer by the
// content's CRC-32.
struct ConfigTarget {
  ConfigScope scope = ConfigScope::global;
  std::string machine_id;
  std::optional<std::uint32_t> content_crc32;
};

// What one layer file holds; a member the file lacks keeps its default.
struct ConfigLayer {
  std::optional<std::string> machine;
  nlohmann::json options = nlohmann::json::object();
  std::string name;
  std::vector<std::string> recent;
  nlohmann::json ui = nlohmann::json::object();
  nlohmann::json cheats = nlohmann::json::array();
  nlohmann::json input = nlohmann::json::object();
  nlohmann::json sound = nlohmann::json::object();
};

// Why a layer could not be saved or removed: the layer file (empty for a target that
// names none) and a complete message.
struct ConfigSaveError {
  std::filesystem::path path;
  std::string message;
};

// The layered configuration. Loading never fails: whatever cannot be read counts as an
// empty layer. Saving merges the given object into what the file already holds.
class ConfigStore {
 public:
  virtual ~ConfigStore() = default;
  // The layer file, or an empty path for a target that names none.
  virtual std::filesystem::path file_path(const ConfigTarget& target) const = 0;
  virtual ConfigLayer load(const ConfigTarget& target) const = 0;
  virtual std::expected<void, ConfigSaveError> save(const ConfigTarget& target, const nlohmann::json& patch) = 0;
  virtual std::expected<void, ConfigSaveError> remove(const ConfigTarget& target) = 0;
};

// The log word of a layer: "global", "sistema", "juego".
std::string_view config_scope_word(ConfigScope scope);

}  // namespace plena
