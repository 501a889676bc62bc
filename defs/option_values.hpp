#pragma once

#include <expected>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "defs/definition_issue.hpp"
#include "defs/machine_definition.hpp"

namespace plena {

// The user's chosen option values by option id, in ascending byte order of id.
using OptionValues = std::map<std::string, nlohmann::json>;

// The patch a value selects inside `option_object` (the option's entry in the
// definition's document), null when the value applies none, or the message
// saying why the value does not suit the option.
std::expected<const nlohmann::json*, std::string> option_value_patches(const MachineOption& option,
                                                                       const nlohmann::json& option_object,
                                                                       const nlohmann::json& value);

// Checks one stored value; the issue's place is "options." followed by the id.
std::expected<void, DefinitionIssue> check_option_value(const MachineDefinition& definition, std::string_view option_id,
                                                        const nlohmann::json& value);

// The definition's document with the patch of every option's effective value
// (the chosen one, else the default) applied in declaration order.
std::expected<nlohmann::json, DefinitionIssue> apply_option_values(const MachineDefinition& definition,
                                                                   const OptionValues& values);

}  // namespace plena
