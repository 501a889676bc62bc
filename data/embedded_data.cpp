/*
 * Sorts a table of compiled-in files by path alone: JSON files under the machines folder become
 * definitions, the translations file fills its own pair of fields, and any other row is dropped.
 */
#include "data/embedded_data.hpp"

namespace plena {

namespace {

constexpr std::string_view definitions_folder = "machines/";
constexpr std::string_view definition_extension = ".json";
constexpr std::string_view translations_file = "lang/machines.json";

bool is_definition_path(std::string_view path) {
  return path.starts_with(definitions_folder) && path.ends_with(definition_extension);
}

}  // namespace

EmbeddedData load_embedded_data_files(std::span<const EmbeddedFile> files) {
  EmbeddedData data;
  for (const EmbeddedFile& file : files) {
    // One native separator after "data", the row's own forward slashes kept.
    std::filesystem::path path = std::filesystem::path("data") / std::filesystem::path(file.path);
    if (is_definition_path(file.path)) {
      // Both branches copy the bytes into their own strings, so the result does not depend on the
      // table's storage.
      data.definitions.push_back(TextFile{std::move(path), std::string(file.text)});
    } else if (file.path == translations_file) {
      data.translations_text = std::string(file.text);
      data.translations_path = std::move(path);
    }
  }
  return data;
}

EmbeddedData load_embedded_data_files() { return load_embedded_data_files(embedded_files()); }

}  // namespace plena
