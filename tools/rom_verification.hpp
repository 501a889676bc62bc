#pragma once
#include <optional>
#include <ostream>
#include <span>
#include <string_view>

#include "archive/bios_index.hpp"
#include "defs/machine_definition.hpp"

namespace plena::cli {

// "verifyroms": checks the boot ROMs of every listed machine that has any against
// the bios index and prints what is missing. Returns 0 when every checked machine
// is complete, 3 when nothing matched, 5 when a machine is incomplete, 7 when the
// stream failed.
int verify_roms(std::span<const MachineDefinition> catalogue, const archive::BiosIndex& bios_index,
                std::optional<std::string_view> pattern, std::ostream& out);

}  // namespace plena::cli
