#pragma once
#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cores/zx81_ace/zx81_ace_config.hpp"
#include "sdk/definition_fields.hpp"

// The readers of the "zx81" and "jupiter-ace" definitions. The first failure ends a
// reader, always with status invalid_argument and "definicion: {pointer}: {text}".
namespace plena::cores::zx81_ace {

sdk::Field<Zx81Config> read_zx81_definition(const nlohmann::json& document);
sdk::Field<AceConfig> read_ace_definition(const nlohmann::json& document);

// The rules a filled record must keep; the text is reported under "/memory".
std::expected<void, std::string> check_zx81_definition(const Zx81Config& config);
std::expected<void, std::string> check_ace_definition(const AceConfig& config);

// The first chip of the type; its "params/border" members, when present, overwrite the
// borders in the order left, right, top, bottom.
sdk::Field<void> read_display_chips(const nlohmann::json& document, std::string_view chip_type,
                                    std::array<std::uint32_t, 4>& borders);

// Both machines have one sound channel.
sdk::Field<void> read_mono_audio(const nlohmann::json& document);

// A boot text with its first "{name}" replaced by the name, as held key presses.
std::expected<std::vector<KeyPress>, std::string> parse_key_names(std::string_view text, std::string_view name,
                                                                  const KeyboardLayout& layout);

}  // namespace plena::cores::zx81_ace
