/*
 * Reads the compiled-in definitions as raw JSON and works out what each one says once its
 * "extends" chain is merged. Documents name their bases by id, so the whole vector travels with
 * each call. The pointers handed out point into that vector and hold only while it is neither
 * changed nor destroyed.
 */
#include "data/machine_documents.hpp"

#include "data/embedded_data.hpp"

#include <algorithm>

namespace plena::test {

std::vector<MachineDocument> machine_documents() {
  std::vector<MachineDocument> docs;
  for (const TextFile& file : load_embedded_data_files().definitions) {
    MachineDocument doc{file.path, nlohmann::json::parse(file.text, nullptr, false), {}};
    if (doc.own.is_object() && doc.own.contains("id") && doc.own["id"].is_string()) {
      doc.id = doc.own["id"].get<std::string>();
    }
    docs.push_back(std::move(doc));
  }
  return docs;
}

// With a repeated id the earliest document wins. An empty id finds the first document that has
// none.
const MachineDocument* find_document(const std::vector<MachineDocument>& docs, std::string_view id) {
  const auto found = std::find_if(docs.begin(), docs.end(), [&](const MachineDocument& d) { return d.id == id; });
  return found == docs.end() ? nullptr : &*found;
}

std::vector<const MachineDocument*> inheritance_chain(const std::vector<MachineDocument>& docs,
                                                      const MachineDocument& doc) {
  std::vector<const MachineDocument*> chain{&doc};
  while (chain.back()->own.contains("extends")) {
    const nlohmann::json& extends = chain.back()->own["extends"];
    if (!extends.is_string()) return {};
    const MachineDocument* base = find_document(docs, extends.get<std::string>());
    // The size is tested before the push, so a fifth document still gets in and a sixth empties
    // the result.
    if (base == nullptr || std::find(chain.begin(), chain.end(), base) != chain.end() || chain.size() == 5) {
      return {};
    }
    chain.push_back(base);
  }
  return chain;
}

nlohmann::json effective_document(const std::vector<MachineDocument>& docs, const MachineDocument& doc) {
  const std::vector<const MachineDocument*> chain = inheritance_chain(docs, doc);
  if (chain.empty()) return nullptr;
  nlohmann::json merged = chain.back()->own;
  // Goes from the root base towards the document, so the nearer one wins and a null in it deletes
  // the inherited key.
  for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) merged.merge_patch((*it)->own);
  merged.erase("extends");
  for (const char* own_only : {"mame", "hidden"}) {
    if (!doc.own.contains(own_only)) merged.erase(own_only);
  }
  return merged;
}

}  // namespace plena::test
