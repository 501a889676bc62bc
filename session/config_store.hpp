#pragma once
#include <cstdint>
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

// The layered configuration as the launcher reads it. Loading never fails: whatever
// cannot be read counts as an empty layer.
class ConfigStore {
 public:
  virtual ~ConfigStore() = default;
  virtual ConfigLayer load(const ConfigTarget& target) const = 0;
};

// A store that keeps its folder and logger and reads no file: every layer is empty.
class EmptyConfigStore final : public ConfigStore {
 public:
  EmptyConfigStore(std::filesystem::path config_dir, Logger logger)
      : config_dir_(std::move(config_dir)), logger_(std::move(logger)) {}
  ConfigLayer load(const ConfigTarget&) const override { return {}; }

 private:
  // Kept for the layer files of the real store; this one never opens them.
  [[maybe_unused]] std::filesystem::path config_dir_;
  [[maybe_unused]] Logger logger_;
};

// The log word of a layer: "global", "sistema", "juego".
std::string_view config_scope_word(ConfigScope scope);

}  // namespace plena
