#pragma once
#include <string_view>

#include <nlohmann/json.hpp>

#include "data/embedded_data.hpp"
#include "defs/definition_catalogue.hpp"

// Header-only: a test that includes it links plena_defs and plena_data.
namespace plena::test {

// The effective document of a shipped machine, merged along its extends chain; null for an
// unknown id.
inline const nlohmann::json& shipped_definition(std::string_view id) {
  static const LoadedDefinitions catalogue = load_definition_catalogue(load_embedded_data_files().definitions);
  const MachineDefinition* definition = find_definition(catalogue.definitions, id);
  if (definition == nullptr) {
    static const nlohmann::json none;
    return none;
  }
  return definition->document;
}

}  // namespace plena::test
