#pragma once
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plena::test {

// One compiled-in definition as its file writes it.
struct MachineDocument {
  std::filesystem::path path;
  nlohmann::json own;  // discarded when the text is not strict JSON
  std::string id;      // empty when "id" is missing or not a text
};

// The compiled-in definitions in table order.
std::vector<MachineDocument> machine_documents();

const MachineDocument* find_document(const std::vector<MachineDocument>& docs, std::string_view id);

// The document itself first, then each base it extends; empty when a base is missing,
// the chain loops or it holds more than five documents.
std::vector<const MachineDocument*> inheritance_chain(const std::vector<MachineDocument>& docs,
                                                      const MachineDocument& doc);

// The merged document: bases laid over one another by JSON Merge Patch, "extends"
// removed, "mame" and "hidden" kept only from the document itself.
nlohmann::json effective_document(const std::vector<MachineDocument>& docs, const MachineDocument& doc);

}  // namespace plena::test
