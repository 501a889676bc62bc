#pragma once
#include <cstdint>
#include <optional>

#include "defs/machine_definition.hpp"
#include "defs/option_values.hpp"
#include "session/config_store.hpp"
#include "util/log.hpp"

namespace plena {

// The option values of a run, weakest first: the global layer, the system layer, the
// options that switch themselves on for this content's CRC-32, the game layer. Ids the
// machine lacks and values its options refuse are skipped and logged.
OptionValues apply_config_options(const MachineDefinition& definition, const ConfigLayer& global,
                                  const ConfigLayer& system, const ConfigLayer& game, const Logger& logger,
                                  std::optional<std::uint32_t> content_crc32);

}  // namespace plena
