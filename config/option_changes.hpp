#pragma once
#include "defs/machine_definition.hpp"
#include "defs/option_values.hpp"

namespace plena::config {

// The entries of `values` that `base` lacks or holds with another value (JSON equality,
// so 1 and 1.0 are the same value).
OptionValues changed_options(const OptionValues& base, const OptionValues& values);

// Whether applying `values` needs the machine restarted: some id is not an option of
// the definition, or names an option that requires a reset.
bool options_need_restart(const MachineDefinition& definition, const OptionValues& values);

}  // namespace plena::config
