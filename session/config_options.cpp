/*
 * Builds one set of option values by applying the layers in turn, each writing over the ids set
 * before it. The order of the steps in apply_config_options is therefore the precedence. Layer
 * values go through the machine's check first, while the CRC-32 step writes its values directly.
 */
#include "session/config_options.hpp"

#include <algorithm>

namespace plena {
namespace {

void apply_layer_options(OptionValues& values, const MachineDefinition& definition, const ConfigLayer& layer,
                         ConfigScope scope, const Logger& logger) {
  // Anything but an object has no ids to walk, so the layer adds nothing.
  if (!layer.options.is_object()) return;
  const auto word = config_scope_word(scope);
  for (const auto& [id, value] : layer.options.items()) {
    const bool known = std::any_of(definition.options.begin(), definition.options.end(),
                                   [&](const MachineOption& option) { return option.id == id; });
    if (!known) {
      // Global options are meant for any machine, so one this machine lacks is no news.
      if (scope != ConfigScope::global) {
        logger.warn("config {}: {} no tiene la opcion '{}', se ignora", word, definition.id, id);
      }
      continue;
    }
    // A refused value leaves the weaker layer's one in place: if the system layer set an id and
    // the game layer's value is refused, the system's stays.
    if (auto checked = check_option_value(definition, id, value); !checked) {
      logger.warn("config {}: {}: {}, se ignora", word, checked.error().pointer, checked.error().message);
      continue;
    }
    values[id] = value;
  }
}

}  // namespace

std::string_view config_scope_word(ConfigScope scope) {
  switch (scope) {
    case ConfigScope::global: return "global";
    case ConfigScope::system: return "sistema";
    case ConfigScope::game: return "juego";
  }
  // Reached only with a number outside the enum.
  return "";
}

OptionValues apply_config_options(const MachineDefinition& definition, const ConfigLayer& global,
                                  const ConfigLayer& system, const ConfigLayer& game, const Logger& logger,
                                  std::optional<std::uint32_t> content_crc32) {
  OptionValues values;
  apply_layer_options(values, definition, global, ConfigScope::global, logger);
  apply_layer_options(values, definition, system, ConfigScope::system, logger);
  if (content_crc32) {
    for (const auto& option : definition.options) {
      const auto& list = option.content_crc32;
      // This replaces even a false from the system layer; a false in the game layer, applied
      // afterwards, still wins.
      if (std::find(list.begin(), list.end(), *content_crc32) != list.end()) values[option.id] = true;
    }
  }
  apply_layer_options(values, definition, game, ConfigScope::game, logger);
  return values;
}

}  // namespace plena
