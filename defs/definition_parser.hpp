#pragma once

#include <expected>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "defs/definition_issue.hpp"
#include "defs/machine_definition.hpp"

namespace plena {

// Validates one effective (already merged) definition document. A refused
// document is reported by its first problem, with the JSON Pointer of its
// place; problems of the document never surface as exceptions.
std::expected<MachineDefinition, DefinitionIssue> parse_machine_definition(const std::filesystem::path& source,
                                                                           nlohmann::json document);

}  // namespace plena
