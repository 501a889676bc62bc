#pragma once
#include <string>
#include <vector>

#include "defs/machine_definition.hpp"

namespace plena::cli {

// One medium kind of a definition with the extensions it declares, without the dot.
struct MediaKindExtensions {
  std::string kind;
  std::vector<std::string> extensions;
};

// The kinds of the definition document's "media" object in the document's key order
// (cartridge, disk, snapshot, tape), each with its "extensions" texts in the order
// given. A kind without an "extensions" array is left out; other members are ignored.
std::vector<MediaKindExtensions> media_kinds(const MachineDefinition& definition);

}  // namespace plena::cli
