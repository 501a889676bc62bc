#pragma once
// A launcher over small hand-written definitions, fake cores under the catalogue's core
// ids, and a configuration store whose layers the tests set.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk/fake_family.hpp"
#include "session/launcher.hpp"
#include "support/capture_logger.hpp"
#include "support/temp_dir.hpp"

namespace plena::test {

inline constexpr char test_core[] = "test";
inline constexpr char spectrum_core[] = "sinclair-spectrum";
inline constexpr char zx81_ace_core[] = "zx81-ace";
inline constexpr char cpc_core[] = "amstrad-cpc";
inline constexpr char msx_core[] = "msx";

// The bare fake family's table, answering info with the given core id.
template <const char* Id>
const plena_core_api* fake_core() {
  static const plena_core_api table = [] {
    plena_core_api api = *sdk::CoreAdapter<sdk::fake::BareFamily>::api();
    api.info = [](plena_core_info* out) -> plena_status {
      *out = {Id, "Falso", "1.0", 0, nullptr};
      return PLENA_STATUS_OK;
    };
    return api;
  }();
  return &table;
}

inline const plena_core_entry_fn fake_cores[] = {&fake_core<test_core>, &fake_core<spectrum_core>,
                                                 &fake_core<zx81_ace_core>, &fake_core<cpc_core>, &fake_core<msx_core>};

// Layers held in memory; the launcher only loads, so saving and removing are refused.
class LayerStore final : public ConfigStore {
 public:
  std::filesystem::path file_path(const ConfigTarget&) const override { return {}; }
  ConfigLayer load(const ConfigTarget& target) const override {
    const auto found = layers.find(key(target));
    return found == layers.end() ? ConfigLayer{} : found->second;
  }
  std::expected<void, ConfigSaveError> save(const ConfigTarget&, const nlohmann::json&) override {
    return std::unexpected(ConfigSaveError{{}, "no se guarda"});
  }
  std::expected<void, ConfigSaveError> remove(const ConfigTarget&) override {
    return std::unexpected(ConfigSaveError{{}, "no se borra"});
  }
  void set(const ConfigTarget& target, ConfigLayer layer) { layers[key(target)] = std::move(layer); }

 private:
  using Key = std::tuple<ConfigScope, std::string, std::uint32_t>;
  static Key key(const ConfigTarget& target) {
    return {target.scope, target.scope == ConfigScope::system ? target.machine_id : "",
            target.scope == ConfigScope::game ? target.content_crc32.value_or(0) : 0};
  }
  std::map<Key, ConfigLayer> layers;
};

// A valid definition of a machine with no memory, chips or BIOS; `extra` is merged over it.
inline TextFile definition_file(std::string_view id, std::string_view core, const nlohmann::json& extra) {
  nlohmann::json document = {
      {"schema_version", 1},
      {"id", id},
      {"name", std::string("Maquina ") + std::string(id)},
      {"manufacturer", "Plenumbra"},
      {"year", 2026},
      {"core", core},
      {"accuracy", "functional"},
      {"cpu", {{"type", "z80"}, {"clock_hz", 3500000}}},
      {"memory", nlohmann::json::array()},
      {"chips", nlohmann::json::array()},
      {"video", {{"width", 320}, {"height", 240}, {"aspect_ratio", 1.3333}, {"refresh_hz", 50.0}}},
      {"audio", {{"channels", 1}}},
      {"media", {{"snapshot", {{"extensions", {"bin"}}}}}},
  };
  if (extra.is_object()) document.merge_patch(extra);
  return {std::filesystem::path("data/machines") / (std::string(id) + ".json"), document.dump(2)};
}

inline UserFolders folders_under(const TempDir& root) {
  return {root / "bios", root / "saves", root / "states", root / "config", root / "screenshots"};
}

}  // namespace plena::test
