/*
 * Maps the definition enums to the texts the documents use and finds an option's raw JSON entry by
 * its id.
 */
#include "defs/machine_definition.hpp"

#include <utility>

namespace plena {

std::string_view accuracy_text(Accuracy accuracy) {
  return accuracy == Accuracy::functional ? "functional" : "cycle_exact";
}

std::string_view option_tab_text(OptionTab tab) {
  switch (tab) {
    case OptionTab::general: return "general";
    case OptionTab::peripherals: return "peripherals";
    case OptionTab::media: return "media";
    case OptionTab::advanced: return "advanced";
  }
  // Reached only when the value is none of the enumerators, for instance after a cast from a
  // number.
  return "general";
}

std::string_view option_type_text(OptionType type) {
  switch (type) {
    case OptionType::choice: return "choice";
    case OptionType::toggle: return "toggle";
    case OptionType::range: return "range";
  }
  return "choice";
}

// The pointer leads into this object's own document, so it ends with the definition or when the
// options list changes. Entries that are no objects or lack a text id are skipped, and the first
// match wins.
const nlohmann::json* MachineDefinition::option_json(std::string_view option_id) const {
  if (!document.is_object()) return nullptr;
  const auto list = document.find("options");
  if (list == document.end() || !list->is_array()) return nullptr;
  for (const auto& option : *list) {
    if (!option.is_object()) continue;
    const auto id_it = option.find("id");
    if (id_it != option.end() && id_it->is_string() && id_it->get_ref<const std::string&>() == option_id) {
      return &option;
    }
  }
  return nullptr;
}

DefinitionIssue MachineDefinition::make_issue(std::string place, std::string message) const {
  return DefinitionIssue{source, std::move(place), std::move(message)};
}

}  // namespace plena
