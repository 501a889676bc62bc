/*
 * Reads definition documents into a list with an index by id, then resolves one document's
 * inheritance by following its "extends" links and merging from the farthest base down. The index
 * holds positions in the list, so both must grow together. A refused document enters neither, and
 * one that extends it fails with a missing base.
 */
#include "defs/definition_chain.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "util/json_depth.hpp"
#include "util/json_syntax.hpp"

namespace plena {

namespace {

std::string generic_path_text(const std::filesystem::path& path) {
  std::string text = path.string();
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

}  // namespace

DefinitionDocuments read_definition_documents(std::span<const TextFile> files, std::vector<DefinitionIssue>& issues) {
  DefinitionDocuments result;
  for (const TextFile& file : files) {
    if (!json_depth_within(file.text)) {
      issues.push_back({file.path, "", json_too_deep_text()});
      continue;
    }
    // With exceptions turned off, a syntax error comes back as a discarded value, which is tested
    // next.
    nlohmann::json document = nlohmann::json::parse(file.text, nullptr, false, false);
    if (document.is_discarded()) {
      issues.push_back({file.path, "", placed_json_fault("JSON invalido", file.text)});
      continue;
    }
    if (!document.is_object()) {
      issues.push_back({file.path, "", "debe ser un objeto JSON"});
      continue;
    }
    const auto id = document.find("id");
    if (id == document.end() || !id->is_string()) {
      issues.push_back({file.path, "/id", "campo obligatorio ausente"});
      continue;
    }
    const std::string& id_text = id->get_ref<const std::string&>();
    if (const auto earlier = result.index.find(id_text); earlier != result.index.end()) {
      issues.push_back(
          {file.path, "/id",
           "id repetido (ya definido en " + generic_path_text(result.documents[earlier->second].path) + ")"});
      continue;
    }
    // Must come before the push: size() is then the new document's position, and `id_text` still
    // refers into the document that is about to be moved.
    result.index.emplace(id_text, result.documents.size());
    result.documents.push_back({file.path, std::move(document)});
  }
  return result;
}

std::expected<nlohmann::json, DefinitionIssue> merge_definition_chain(const DefinitionDocuments& documents,
                                                                      std::size_t position) {
  const DefinitionDocument& own = documents.documents.at(position);
  const auto refuse = [&own](std::string message) {
    return std::unexpected(DefinitionIssue{own.path, "/extends", std::move(message)});
  };

  std::vector<std::size_t> chain{position};
  for (;;) {
    const nlohmann::json& last = documents.documents[chain.back()].document;
    const auto extends = last.find("extends");
    if (extends == last.end()) break;
    if (!extends->is_string()) return refuse("debe ser un texto");
    const std::string& base_id = extends->get_ref<const std::string&>();
    const auto base = documents.index.find(base_id);
    if (base == documents.index.end()) return refuse("no existe la maquina base " + base_id);
    // If A extends B and B extends A, the chain is A, B when A turns up again; without this test
    // the walk would end only at the depth limit.
    if (std::find(chain.begin(), chain.end(), base->second) != chain.end()) {
      return refuse("herencia circular (" + base_id + ")");
    }
    // The chain includes the document itself, so max_definition_bases + 1 elements already hold
    // the full number of bases.
    if (chain.size() == max_definition_bases + 1) {
      return refuse(fmt::format("mas de {} niveles de herencia", max_definition_bases));
    }
    chain.push_back(base->second);
  }

  nlohmann::json merged = documents.documents[chain.back()].document;
  // The farthest base is already copied, so patching starts at the next link and ends with the
  // document itself, whose values win. A null in a patch removes the key, and arrays are replaced
  // whole.
  for (auto link = chain.rbegin() + 1; link != chain.rend(); ++link) {
    merged.merge_patch(documents.documents[*link].document);
  }
  merged.erase("extends");
  // These two keys are not inherited: a derived machine keeping its base's MAME name would be
  // refused as a duplicate.
  if (!own.document.contains("mame")) merged.erase("mame");
  if (!own.document.contains("hidden")) merged.erase("hidden");
  return merged;
}

}  // namespace plena
