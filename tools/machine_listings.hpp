#pragma once
#include <optional>
#include <ostream>
#include <span>
#include <string_view>

#include "defs/machine_definition.hpp"

namespace plena::cli {

// The catalogue commands that print the visible machines matching an optional
// pattern ('*' and '?', ASCII case ignored) and return the exit code: 0 done,
// 3 nothing matched (after the no-match line), 7 the stream failed.

// "listfull": id, MAME name and description of each machine.
int list_machines(std::span<const MachineDefinition> catalogue, std::optional<std::string_view> pattern,
                  std::ostream& out);

// "listmedia": each medium kind a machine takes, with its extensions.
int list_media(std::span<const MachineDefinition> catalogue, std::optional<std::string_view> pattern,
               std::ostream& out);

// "listroms": the boot ROMs each machine needs.
int list_roms(std::span<const MachineDefinition> catalogue, std::optional<std::string_view> pattern, std::ostream& out);

}  // namespace plena::cli
