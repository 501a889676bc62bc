/*
 * Builds the JSON object that records a machine choice and stores it per game through the
 * ConfigStore. save_game_profile passes no options to make_profile_json, so a profile saved from
 * here holds the machine and, if there is one, the name.
 */
#include "config/game_profile.hpp"

#include <string>

#include "config/config_messages.hpp"
#include "util/path_text.hpp"

namespace plena::config {

nlohmann::json make_profile_json(ConfigScope scope, std::string_view machine_id, bool with_machine,
                                 const OptionValues& options, std::string_view name) {
  nlohmann::json profile = nlohmann::json::object();
  if (!options.empty()) {
    // `object` refers to the value inside `profile`, so the loop fills it in place.
    auto& object = profile["options"] = nlohmann::json::object();
    for (const auto& [id, value] : options) object[id] = value;
  }
  if (scope == ConfigScope::game) {
    profile["machine"] = std::string(machine_id);
    if (!name.empty()) profile["name"] = std::string(name);
  } else if (scope == ConfigScope::global && with_machine) {
    profile["machine"] = std::string(machine_id);
  }
  return profile;
}

void save_game_profile(ConfigStore& store, std::optional<std::uint32_t> content_crc32, std::string_view name,
                       std::string_view machine_id, const Logger& logger) {
  // A CRC-32 of 0 is still a value and is saved under it.
  if (!content_crc32) return;
  const auto profile = make_profile_json(ConfigScope::game, machine_id, true, {}, name);
  if (auto saved = store.save({ConfigScope::game, {}, content_crc32}, profile); !saved) {
    logger.warn(msg::game_profile_not_saved, path_message_text(saved.error().path), saved.error().message);
  }
}

}  // namespace plena::config
