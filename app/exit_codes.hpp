#pragma once
#include <cstdint>

namespace plena::cli {

// The program's exit codes.
enum ExitCode : int {
  exit_success = 0,
  exit_command_line = 1,      // a parse error, too many free arguments, host kind option_invalid
  exit_file_unusable = 2,     // a file named on the command line cannot be used
  exit_machine_unusable = 3,  // machine, definition or content not usable; no match; validate problems
  exit_unsupported = 4,       // a request the machine does not support
  exit_bios_missing = 5,      // a boot ROM is missing
  exit_internal = 6,          // internal error
  exit_output_failed = 7,     // output, trace file or capture not written
  exit_window_failed = 8,     // the window application could not start or make its final capture
};

// The exit code of a launcher error kind (3 for a kind outside 0 to 6).
int launch_exit_code(std::int64_t launch_error_kind) noexcept;

// The exit code of a host error kind (6 for kinds 12 and above, and for negative ones).
int host_exit_code(std::int64_t error_kind) noexcept;

}  // namespace plena::cli
