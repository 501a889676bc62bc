#pragma once
#include <sstream>
#include <string>

#include "data/embedded_data.hpp"
#include "defs/definition_catalogue.hpp"
#include "defs/translations.hpp"

namespace plena::test {

// The compiled-in catalogue, as the program builds it at start-up.
inline const LoadedDefinitions& compiled_catalogue() {
  static const LoadedDefinitions catalogue = load_definition_catalogue(load_embedded_data_files().definitions);
  return catalogue;
}

inline const TranslationTable& compiled_translations() {
  static const TranslationTable table = [] {
    const EmbeddedData data = load_embedded_data_files();
    auto read = read_translations(data.translations_path, data.translations_text);
    return read ? std::move(*read) : TranslationTable{};
  }();
  return table;
}

// A stream whose every write fails, as a closed standard output does.
struct FailingStream : std::ostream {
  FailingStream() : std::ostream(nullptr) {}
};

}  // namespace plena::test
