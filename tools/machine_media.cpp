/*
 * Reads the media kinds out of a machine's parsed definition document. Values of an unexpected
 * JSON type are skipped instead of raising an error, so the result may be empty.
 */
#include "tools/machine_media.hpp"

namespace plena::cli {

std::vector<MediaKindExtensions> media_kinds(const MachineDefinition& definition) {
  std::vector<MediaKindExtensions> out;
  const nlohmann::json& document = definition.document;
  if (!document.is_object()) return out;
  const auto media = document.find("media");
  if (media == document.end() || !media->is_object()) return out;
  for (const auto& [kind, value] : media->items()) {
    if (!value.is_object()) continue;
    const auto extensions = value.find("extensions");
    if (extensions == value.end() || !extensions->is_array()) continue;
    MediaKindExtensions entry{kind, {}};
    for (const nlohmann::json& extension : *extensions) {
      if (extension.is_string()) entry.extensions.push_back(extension.get<std::string>());
    }
    // A kind whose array holds no strings is still added, with an empty extension list.
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace plena::cli
