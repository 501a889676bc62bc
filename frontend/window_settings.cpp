/*
 * Holds the window's working copy of preferences, recent files and cheats between the
 * configuration store and the window. load_global fills the first two from the global layer; later
 * preferences come in through exchange_preferences or set_picture and reach the store only through
 * save_preferences. Cheats are loaded and saved separately, in the game layer picked by machine
 * and CRC-32. mute_toggled and volume_changed return an altered copy, which has no effect here
 * until it is handed to exchange_preferences.
 */
#include "frontend/window_settings.hpp"

#include <algorithm>
#include <utility>

#include <SDL3/SDL.h>
#include <fmt/format.h>

#include "config/game_profile.hpp"
#include "config/recent_list.hpp"
#include "defs/ui_language.hpp"
#include "frontend/frontend_messages.hpp"
#include "ui/language_choice.hpp"
#include "util/path_text.hpp"

namespace plena::frontend {

void WindowSettings::load_global() {
  const ConfigLayer global = config_ ? config_->load(ConfigTarget{}) : ConfigLayer{};
  preferences_ = config::read_ui_preferences(global.ui);
  recent_files_ = global.recent;
}

config::UiPreferences WindowSettings::exchange_preferences(config::UiPreferences next) {
  return std::exchange(preferences_, std::move(next));
}

void WindowSettings::set_picture(const PictureSettings& values) {
  preferences_.brightness = values.brightness;
  preferences_.contrast = values.contrast;
  preferences_.saturation = values.saturation;
  preferences_.gamma = values.gamma;
}

config::UiPreferences WindowSettings::mute_toggled() const {
  config::UiPreferences next = preferences_;
  next.muted = !next.muted;
  return next;
}

config::UiPreferences WindowSettings::volume_changed(float step) const {
  config::UiPreferences next = preferences_;
  // A step of 0.1 from 0.95 gives 1.0, not 1.05.
  next.volume = std::clamp(preferences_.volume + step, 0.0f, 1.0f);
  return next;
}

void WindowSettings::pick_ui_language() const {
  int count = 0;
  SDL_Locale** locales = SDL_GetPreferredLocales(&count);
  std::vector<std::string_view> languages;
  // A null list skips the loop. A null language becomes empty text, because a string_view cannot
  // be built from a null pointer.
  for (int i = 0; locales && i < count; ++i) languages.emplace_back(locales[i]->language ? locales[i]->language : "");
  // The views point into the memory of locales, so the choice has to be made before that is freed.
  set_current_ui_language(choose_ui_language(preferences_.language, languages));
  SDL_free(locales);
}

void WindowSettings::save_preferences() const {
  // Without a store no save is attempted, so the listener is not told anything either.
  if (!config_) return;
  auto saved = config_->save(ConfigTarget{}, nlohmann::json{{"ui", config::write_ui_preferences(preferences_)}});
  if (!saved) {
    logger_.log(LogLevel::warn, fmt::runtime(msg::preferences_not_saved), path_message_text(saved.error().path),
                saved.error().message);
    if (preferences_saved_) {
      // Most reasons name the file already.
      const std::string path = path_message_text(saved.error().path);
      const std::string& why = saved.error().message;
      // A reason such as "disk full" gets the path put in front, while one that already contains
      // the path goes out unchanged, so the path is not shown twice.
      preferences_saved_(why.find(path) != std::string::npos ? why : path + ": " + why);
    }
    return;
  }
  if (preferences_saved_) preferences_saved_(std::nullopt);
}

void WindowSettings::save_recent_files(const std::filesystem::path& opened) {
  // The full qualification is needed: inside the class the plain name finds this member, not the
  // function in plena::config.
  if (config_) plena::config::save_recent_files(*config_, recent_files_, opened, logger_);
}

void WindowSettings::save_game_profile(std::optional<std::uint32_t> content_crc32, std::string_view name,
                                       std::string_view machine_id) const {
  if (config_) plena::config::save_game_profile(*config_, content_crc32, name, machine_id, logger_);
}

void WindowSettings::find_game_profile(const std::string&, std::optional<std::uint32_t> content_crc32) {
  // A game open for the first time has no layer file yet: what is kept for it makes one.
  game_profile_active_ = config_ != nullptr && content_crc32.has_value();
}

void WindowSettings::load_cheats(const MachineDefinition* definition, std::optional<std::uint32_t> content_crc32) {
  // Cleared before the early return, so that the previous game's cheats do not carry over to
  // content without a CRC-32 or a machine.
  cheats_.clear();
  if (!content_crc32 || !definition) return;
  const ConfigLayer game =
      config_ ? config_->load(ConfigTarget{ConfigScope::game, definition->id, content_crc32}) : ConfigLayer{};
  std::uint64_t invalid = 0;
  cheats_ = read_cheats(game.cheats, invalid);
  if (invalid > 0) logger_.log(LogLevel::warn, fmt::runtime(msg::profile_cheats_invalid), invalid);
}

std::expected<void, ConfigSaveError> WindowSettings::save_cheats(const std::string& machine_id,
                                                                 std::optional<std::uint32_t> content_crc32) const {
  // Having no store counts as success, so the caller gets no error to report.
  if (!config_) return {};
  return config_->save(ConfigTarget{ConfigScope::game, machine_id, content_crc32},
                       nlohmann::json{{"cheats", write_cheats(cheats_)}});
}

}  // namespace plena::frontend
