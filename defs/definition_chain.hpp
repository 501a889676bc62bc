#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/embedded_data.hpp"
#include "defs/definition_issue.hpp"

namespace plena {

// A definition document as written, before any merge with its bases.
struct DefinitionDocument {
  std::filesystem::path path;
  nlohmann::json document;
};

// The documents that are JSON objects with a text "id", in file order, and their
// ids. A document that fails here does not exist as a base for others.
struct DefinitionDocuments {
  std::vector<DefinitionDocument> documents;
  std::unordered_map<std::string, std::size_t> index;
};

// A chain holds the definition's own document and at most four bases.
inline constexpr std::size_t max_definition_bases = 4;

// Reads every file; each one refused is reported by one issue, in file order.
DefinitionDocuments read_definition_documents(std::span<const TextFile> files, std::vector<DefinitionIssue>& issues);

// The effective document of documents[position]: its chain of bases laid over one
// another as JSON Merge Patches (RFC 7386), farthest base first. "extends" is
// removed, and "mame" and "hidden" are kept only when the definition's own
// document writes them, so neither passes to a derived machine.
std::expected<nlohmann::json, DefinitionIssue> merge_definition_chain(const DefinitionDocuments& documents,
                                                                      std::size_t position);

}  // namespace plena
