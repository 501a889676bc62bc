#pragma once
#include <ostream>
#include <span>

#include "defs/definition_issue.hpp"
#include "defs/machine_definition.hpp"
#include "defs/translations.hpp"

namespace plena::cli {

// "validate": prints the issues of the definitions left out of the catalogue, then
// the texts of every catalogue definition (hidden ones included) that lack a
// translation, then the counts. Returns 0 when all is well, 3 when anything was
// found, 7 when the stream failed.
int validate_definitions(std::span<const MachineDefinition> definitions,
                         std::span<const DefinitionIssue> definition_issues, const TranslationTable& translations,
                         std::ostream& out);

}  // namespace plena::cli
