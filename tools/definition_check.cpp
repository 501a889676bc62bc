/*
 * Prints one line per issue, first those handed in and then those untranslated_texts finds in each
 * definition, and turns the outcome into an exit code.
 */
#include "tools/definition_check.hpp"

#include <fmt/format.h>

#include <cstddef>

#include "tools/listing_frame.hpp"
#include "tools/listing_messages.hpp"

namespace plena::cli {

int validate_definitions(std::span<const MachineDefinition> definitions,
                         std::span<const DefinitionIssue> definition_issues, const TranslationTable& translations,
                         std::ostream& out) {
  for (const DefinitionIssue& issue : definition_issues) out << issue.text() << '\n';
  std::size_t untranslated = 0;
  for (const MachineDefinition& definition : definitions) {
    for (const DefinitionIssue& issue : untranslated_texts(definition, translations)) {
      out << issue.text() << '\n';
      ++untranslated;
    }
  }
  out << fmt::format(msg::validate_summary, definitions.size(), definition_issues.size(), untranslated);
  const bool findings = !definition_issues.empty() || untranslated > 0;
  // One finding of either kind is enough for listing_not_found. The stream goes along so that a
  // failed write can change the code.
  return output_result(out, findings ? listing_not_found : listing_done);
}

}  // namespace plena::cli
