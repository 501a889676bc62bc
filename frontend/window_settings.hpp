#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/ui_preferences.hpp"
#include "defs/machine_definition.hpp"
#include "session/cheats.hpp"
#include "session/config_store.hpp"
#include "ui/picture_settings.hpp"
#include "util/log.hpp"

namespace plena::frontend {

// What the window remembers across runs in the configuration layers: the interface
// preferences, the recent files, the running game's profile and cheats. Without a
// configuration store nothing is read or written and the defaults hold.
class WindowSettings {
 public:
  WindowSettings(ConfigStore* config, Logger& logger) : config_(config), logger_(logger) {}

  const config::UiPreferences& preferences() const { return preferences_; }
  const std::vector<std::string>& recent_files() const { return recent_files_; }
  // The running content has a game layer file of its own.
  bool game_profile_active() const { return game_profile_active_; }
  const std::vector<Cheat>& cheats() const { return cheats_; }
  // When the cheats window last asked the session for the value finder's report.
  std::int64_t last_search_report_ns() const { return last_search_report_ns_; }

  // The global layer's preferences and recent files, at the start of a run.
  void load_global();
  // Takes the preferences the window now follows; gives back the ones they replace.
  config::UiPreferences exchange_preferences(config::UiPreferences next);
  // The picture window's values: followed at once, saved only when that window asks.
  void set_picture(const PictureSettings& values);
  config::UiPreferences mute_toggled() const;
  // The preferences with the volume moved by `step`, held within 0..1.
  config::UiPreferences volume_changed(float step) const;
  // The interface language from the preferences and the host's preferred locales.
  void pick_ui_language() const;

  void save_preferences() const;
  // Told after each save of the preferences: nothing when it landed, else why it did not.
  void on_preferences_saved(std::function<void(std::optional<std::string>)> told) {
    preferences_saved_ = std::move(told);
  }
  // Puts the opened file first in the recent list and saves the list.
  void save_recent_files(const std::filesystem::path& opened);
  void forget_recent_files() { recent_files_.clear(); }
  // Remembers the machine chosen for a content in the content's game layer.
  void save_game_profile(std::optional<std::uint32_t> content_crc32, std::string_view name,
                         std::string_view machine_id) const;

  // The content is a game whose settings have a layer of their own (no CRC-32: none),
  // whether or not its file exists yet.
  void find_game_profile(const std::string& machine_id, std::optional<std::uint32_t> content_crc32);
  void forget_game_profile() { game_profile_active_ = false; }

  // The cheats of the content's game layer; none without a CRC-32 or a machine.
  void load_cheats(const MachineDefinition* definition, std::optional<std::uint32_t> content_crc32);
  void take_cheats(std::vector<Cheat> list) { cheats_ = std::move(list); }
  // Writes the cheats into the running game's layer, when it has one.
  std::expected<void, ConfigSaveError> save_cheats(const std::string& machine_id,
                                                   std::optional<std::uint32_t> content_crc32) const;
  void search_reported(std::int64_t now_ns) { last_search_report_ns_ = now_ns; }

 private:
  ConfigStore* config_;
  Logger& logger_;
  config::UiPreferences preferences_;
  std::vector<std::string> recent_files_;
  bool game_profile_active_ = false;
  std::vector<Cheat> cheats_;
  std::int64_t last_search_report_ns_ = 0;
  std::function<void(std::optional<std::string>)> preferences_saved_;
};

}  // namespace plena::frontend
