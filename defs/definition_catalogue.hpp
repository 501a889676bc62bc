#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "data/embedded_data.hpp"
#include "defs/definition_issue.hpp"
#include "defs/machine_definition.hpp"

namespace plena {

// The accepted definitions in file order, and one issue per refused document:
// first those found while reading the files, then those found while resolving.
struct LoadedDefinitions {
  std::vector<MachineDefinition> definitions;
  std::vector<DefinitionIssue> issues;
};

// Builds the catalogue from the definition files. Never fails as a whole: a refused
// document costs only itself and the definitions that extend it.
LoadedDefinitions load_definition_catalogue(std::span<const TextFile> files);

// The first definition whose id is `name`, else the first whose MAME name is, else
// null. Comparison is exact; an empty name is never taken for a MAME name.
const MachineDefinition* find_definition(std::span<const MachineDefinition> definitions, std::string_view name);

}  // namespace plena
