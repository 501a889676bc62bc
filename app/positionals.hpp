#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/options.hpp"
#include "defs/machine_definition.hpp"

namespace plena::cli {

// What the free arguments [maquina] [archivo] name.
struct ResolvedTarget {
  std::optional<std::string> machine;  // the catalogue entry's own id
  std::optional<std::filesystem::path> file;
};

struct ResolveError {
  enum Kind : std::uint8_t { unknown_machine = 0, too_many_arguments = 1 };
  Kind kind = unknown_machine;
  std::string message;
};

// The catalogue entry for a name typed in any letter case, by id first, then by MAME
// name; null when none has it.
const MachineDefinition* find_machine(std::span<const MachineDefinition> catalogue, std::string_view name);

std::expected<ResolvedTarget, ResolveError> resolve_positionals(const Options& options,
                                                                std::span<const MachineDefinition> catalogue);

}  // namespace plena::cli
