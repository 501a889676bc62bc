/*
 * Finds which machine options differ from a base and whether applying options needs a restart; the
 * result of the first question can be passed to the second.
 */
#include "config/option_changes.hpp"

#include <algorithm>

namespace plena::config {

OptionValues changed_options(const OptionValues& base, const OptionValues& values) {
  OptionValues changed;
  // Walks the new values alone, so an id that just the base holds is not reported.
  for (const auto& [id, value] : values) {
    const auto found = base.find(id);
    if (found == base.end() || found->second != value) changed.emplace(id, value);
  }
  return changed;
}

bool options_need_restart(const MachineDefinition& definition, const OptionValues& values) {
  for (const auto& [id, value] : values) {
    const auto option = std::find_if(definition.options.begin(), definition.options.end(),
                                     [&](const MachineOption& candidate) { return candidate.id == id; });
    if (option == definition.options.end() || option->requires_reset) return true;
  }
  return false;
}

}  // namespace plena::config
