/*
 * Builds a machine's visible name, adding the region in brackets after translating it if a table
 * is given.
 */
#include "defs/display_name.hpp"

#include <fmt/format.h>

namespace plena {

std::string machine_display_name(const MachineDefinition& definition) {
  return machine_display_name(definition, current_ui_language(), active_translations());
}

std::string machine_display_name(const MachineDefinition& definition, UiLanguage language,
                                 const TranslationTable* table) {
  if (definition.region.empty()) return definition.name;
  // Only a view, so the text behind it must stay alive until the format call.
  const std::string_view region =
      table ? translate(*table, definition.region, language) : std::string_view(definition.region);
  return fmt::format("{} ({})", definition.name, region);
}

}  // namespace plena
