/*
 * Turns the JSON text of a translation table into a map from Spanish text to its forms, stopping
 * at the first fault with an issue that says where it is. The map then serves two uses: translate
 * picks a form by language column, and untranslated_texts checks that the texts of a machine
 * definition are among its keys. Separately, an atomic pointer holds the table the interface uses;
 * reading a table does not set it, so that is left to the caller.
 */
#include "defs/translations.hpp"

#include <atomic>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "util/json_syntax.hpp"
#include "util/path_text.hpp"

namespace plena {

namespace {

// Only the address is kept, so the table must stay alive while it is set here and while a reader
// may still use it.
std::atomic<const TranslationTable*> interface_translations{nullptr};

DefinitionIssue issue(const std::filesystem::path& path, std::string pointer, std::string message) {
  return DefinitionIssue{path, std::move(pointer), std::move(message)};
}

}  // namespace

std::expected<TranslationTable, DefinitionIssue> read_translations(const std::filesystem::path& path,
                                                                   std::string_view text) {
  // With exceptions off, a syntax error gives a discarded value, which is not an object, so the
  // next check catches both cases.
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  if (!document.is_object()) {
    return std::unexpected(issue(path, "", placed_json_fault("no es un objeto JSON valido", text)));
  }

  const auto version = document.find("schema_version");
  // The type is tested before the value, so 1.0 and "1" are refused too.
  if (version == document.end() || !version->is_number_integer() || *version != 1) {
    return std::unexpected(
        issue(path, "/schema_version", fmt::format("version de formato no soportada (se espera {})", 1)));
  }
  const auto texts = document.find("texts");
  if (texts == document.end() || !texts->is_object()) {
    return std::unexpected(issue(path, "/texts", "falta el objeto de textos"));
  }

  TranslationTable table;
  for (const auto& [key, entry] : texts->items()) {
    if (key.empty() || !entry.is_object()) {
      return std::unexpected(issue(path, key, "cada texto lleva un objeto con sus traducciones"));
    }
    std::array<std::string, ui_language_count> forms;
    // Column 0 comes from the key, so an "es" member in the entry is never read.
    forms[0] = key;
    for (std::size_t column = 1; column < ui_language_count; ++column) {
      const std::string_view code = ui_language_code(static_cast<UiLanguage>(column));
      const auto form = entry.find(code);
      // An empty form counts as missing; otherwise translate could return a blank text for a known
      // key.
      if (form == entry.end() || !form->is_string() || form->get_ref<const std::string&>().empty()) {
        return std::unexpected(issue(path, key, fmt::format("falta la traduccion \"{}\"", code)));
      }
      forms[column] = form->get<std::string>();
    }
    table.emplace(key, std::move(forms));
  }
  return table;
}

// The view returned points into `table` or is `text` itself, so it must not outlive its source.
std::string_view translate(const TranslationTable& table, std::string_view text, UiLanguage language) {
  const auto found = table.find(text);
  const auto column = static_cast<std::size_t>(language);
  if (found == table.end() || column >= ui_language_count) return text;
  return found->second[column];
}

std::vector<DefinitionIssue> untranslated_texts(const MachineDefinition& definition, const TranslationTable& table) {
  std::vector<DefinitionIssue> issues;
  // Repeats are not merged: a label missing at two places gives two issues, such as
  // /options/0/label and /options/0/values/2/label.
  const auto check = [&](const std::string& text, std::string pointer) {
    if (table.find(text) != table.end()) return;
    issues.push_back({definition.source, std::move(pointer), "texto sin traducir en data/lang/machines.json: " + text});
  };
  if (!definition.region.empty()) check(definition.region, "/region");
  for (std::size_t option = 0; option < definition.options.size(); ++option) {
    const MachineOption& declared = definition.options[option];
    check(declared.label, fmt::format("/options/{}/label", option));
    for (std::size_t value = 0; value < declared.values.size(); ++value) {
      check(declared.values[value].label, fmt::format("/options/{}/values/{}/label", option, value));
    }
  }
  return issues;
}

std::string translation_issue_text(const DefinitionIssue& issue) {
  if (issue.pointer.empty()) return fmt::format("{}: {}", path_message_text(issue.file), issue.message);
  return fmt::format("{}: {}: {}", path_message_text(issue.file), issue.pointer, issue.message);
}

const TranslationTable* active_translations() noexcept {
  // Acquire pairs with the release in the setter: a thread that sees the pointer also sees the
  // table filled in before it was set.
  return interface_translations.load(std::memory_order_acquire);
}

void set_active_translations(const TranslationTable* table) noexcept {
  interface_translations.store(table, std::memory_order_release);
}

}  // namespace plena
