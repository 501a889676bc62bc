#pragma once

#include <string>

#include "defs/machine_definition.hpp"
#include "defs/translations.hpp"
#include "defs/ui_language.hpp"

namespace plena {

// "name (region)" with the region in the current interface language through the
// active translations (as written while there are none); the name alone for a
// machine without region.
std::string machine_display_name(const MachineDefinition& definition);

// The same for a given language and table (null: the region as written).
std::string machine_display_name(const MachineDefinition& definition, UiLanguage language,
                                 const TranslationTable* table);

}  // namespace plena
