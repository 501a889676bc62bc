#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "defs/option_values.hpp"
#include "session/config_store.hpp"
#include "util/log.hpp"

namespace plena::config {

// The object a machine choice saves into a layer: "options" when there are any; for the
// game layer also "machine" and, when not empty, "name"; for the global layer "machine"
// only when `with_machine` asks for it.
nlohmann::json make_profile_json(ConfigScope scope, std::string_view machine_id, bool with_machine,
                                 const OptionValues& options, std::string_view name);

// Remembers the machine chosen for a content (and its display name) in the content's game
// layer. A content without CRC-32 has no game layer; a failed save is logged and the run
// goes on.
void save_game_profile(ConfigStore& store, std::optional<std::uint32_t> content_crc32, std::string_view name,
                       std::string_view machine_id, const Logger& logger);

}  // namespace plena::config
