#pragma once

#include <array>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "defs/definition_issue.hpp"
#include "defs/machine_definition.hpp"
#include "defs/ui_language.hpp"

namespace plena {

// Spanish text of a definition (a region or a label) to its six forms in
// UiLanguage order; the first is the key itself. Keys are kept in byte order.
using TranslationTable = std::map<std::string, std::array<std::string, ui_language_count>, std::less<>>;

// Reads "lang/machines.json". `path` only names the file in the issue.
std::expected<TranslationTable, DefinitionIssue> read_translations(const std::filesystem::path& path,
                                                                   std::string_view text);

// The translation of `text`, or `text` itself when the table lacks it.
std::string_view translate(const TranslationTable& table, std::string_view text, UiLanguage language);

// One issue for each text of the definition that has no entry: its region when
// it has one, then each option's label and each of its values' labels.
std::vector<DefinitionIssue> untranslated_texts(const MachineDefinition& definition, const TranslationTable& table);

// "file: pointer: message", or "file: message"; unlike DefinitionIssue::text the
// path keeps the platform's separators.
std::string translation_issue_text(const DefinitionIssue& issue);

// The table the interface translates through: null except while a window application
// that has run points it at its launcher's table.
const TranslationTable* active_translations() noexcept;
void set_active_translations(const TranslationTable* table) noexcept;

}  // namespace plena
