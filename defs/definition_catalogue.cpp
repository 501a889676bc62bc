/*
 * Builds the machine catalogue in two stages: all documents are read and indexed first, then each
 * is merged with its bases, parsed and checked for a clashing MAME name. Reading everything first
 * lets a document extend one that comes later in the files.
 */
#include "defs/definition_catalogue.hpp"

#include <algorithm>

#include "defs/definition_chain.hpp"
#include "defs/definition_parser.hpp"

namespace plena {

LoadedDefinitions load_definition_catalogue(std::span<const TextFile> files) {
  LoadedDefinitions loaded;
  const DefinitionDocuments documents = read_definition_documents(files, loaded.issues);

  for (std::size_t position = 0; position < documents.documents.size(); ++position) {
    const DefinitionDocument& own = documents.documents[position];
    auto merged = merge_definition_chain(documents, position);
    if (!merged) {
      loaded.issues.push_back(std::move(merged.error()));
      continue;
    }
    auto definition = parse_machine_definition(own.path, std::move(*merged));
    if (!definition) {
      loaded.issues.push_back(std::move(definition.error()));
      continue;
    }
    // A MAME name may not name another machine, accepted or not: the command
    // line finds machines by either, and an id always wins.
    const std::string& mame = definition->mame;
    // The index covers documents still to come or refused later, while the search covers accepted
    // machines, so of two equal MAME names the first accepted keeps it. A MAME name equal to the
    // machine's own id is allowed.
    if (!mame.empty() &&
        ((mame != definition->id && documents.index.contains(mame)) || find_definition(loaded.definitions, mame))) {
      loaded.issues.push_back({own.path, "/mame", "nombre de MAME repetido: " + mame});
      continue;
    }
    loaded.definitions.push_back(std::move(*definition));
  }
  return loaded;
}

// Ids are searched through the whole list before MAME names, so a later id beats an earlier MAME
// name. The pointer refers into the caller's storage and dies with it.
const MachineDefinition* find_definition(std::span<const MachineDefinition> definitions, std::string_view name) {
  const auto by_id =
      std::find_if(definitions.begin(), definitions.end(), [name](const MachineDefinition& d) { return d.id == name; });
  if (by_id != definitions.end()) return &*by_id;
  if (name.empty()) return nullptr;
  const auto by_mame = std::find_if(definitions.begin(), definitions.end(),
                                    [name](const MachineDefinition& d) { return d.mame == name; });
  return by_mame != definitions.end() ? &*by_mame : nullptr;
}

}  // namespace plena
