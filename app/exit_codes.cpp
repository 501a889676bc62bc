#include "app/exit_codes.hpp"

#include <array>

namespace plena::cli {

namespace {

// Launch error kinds: unknown machine, no core, options not applicable, content missing,
// content unreadable, no archive member for the machine, boot ROM missing.
constexpr std::array<int, 7> launch_table = {
    exit_machine_unusable, exit_machine_unusable, exit_machine_unusable, exit_file_unusable,
    exit_file_unusable,    exit_machine_unusable, exit_bios_missing,
};

// Host error kinds: bios_missing, content_unrecognized, media_unsupported, option_invalid,
// state_incompatible, invalid_argument, buffer_too_small, unsupported, internal,
// wrong_machine, version_mismatch, core_not_found, any other status.
constexpr std::array<int, 13> host_table = {
    exit_bios_missing, exit_machine_unusable, exit_machine_unusable, exit_command_line, exit_internal,
    exit_unsupported,  exit_internal,         exit_unsupported,      exit_internal,     exit_machine_unusable,
    exit_unsupported,  exit_machine_unusable, exit_internal,
};

}  // namespace

int launch_exit_code(std::int64_t kind) noexcept {
  if (kind < 0 || kind >= static_cast<std::int64_t>(launch_table.size())) return exit_machine_unusable;
  return launch_table[static_cast<std::size_t>(kind)];
}

int host_exit_code(std::int64_t kind) noexcept {
  if (kind < 0 || kind >= static_cast<std::int64_t>(host_table.size())) return exit_internal;
  return host_table[static_cast<std::size_t>(kind)];
}

}  // namespace plena::cli
