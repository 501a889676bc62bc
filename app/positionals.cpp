/*
 * Settles the run's machine and file, either of which may stay empty. The machine option wins;
 * without it the first free argument is tried as a machine name, and what is left becomes the file
 * path.
 */
#include "app/positionals.hpp"

#include <fmt/format.h>

#include "app/messages.hpp"
#include "defs/definition_catalogue.hpp"
#include "util/ascii.hpp"
#include "util/path_text.hpp"
#include "util/user_text.hpp"

namespace plena::cli {

const MachineDefinition* find_machine(std::span<const MachineDefinition> catalogue, std::string_view name) {
  return find_definition(catalogue, ascii_lower(name));
}

std::expected<ResolvedTarget, ResolveError> resolve_positionals(const Options& options,
                                                                std::span<const MachineDefinition> catalogue) {
  ResolvedTarget target;
  std::span<const std::string> rest(options.positionals);
  const auto unknown = [](std::string_view name) {
    return std::unexpected(
        ResolveError{ResolveError::unknown_machine, fmt::format(msg::unknown_machine, quoted_user_text(name))});
  };
  if (options.machine) {
    const MachineDefinition* found = find_machine(catalogue, *options.machine);
    if (found == nullptr) return unknown(*options.machine);
    target.machine = found->id;
  } else if (!rest.empty()) {
    // A lone argument that names no machine falls through as the file; of two, the first must be a
    // machine.
    if (const MachineDefinition* found = find_machine(catalogue, rest.front())) {
      target.machine = found->id;
      rest = rest.subspan(1);
    } else if (rest.size() == 2) {
      return unknown(rest.front());
    }
  }
  // Two can remain only beside the machine option: otherwise one was consumed or the call has
  // returned.
  if (rest.size() >= 2) {
    return std::unexpected(ResolveError{ResolveError::too_many_arguments,
                                        fmt::format(msg::machine_already_chosen, quoted_user_text(rest.back()))});
  }
  if (rest.size() == 1) target.file = argument_path(rest.front());
  return target;
}

}  // namespace plena::cli
