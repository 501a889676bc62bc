#pragma once
#include <expected>
#include <optional>
#include <string>

#include "app/options.hpp"
#include "session/session_config.hpp"

namespace plena::cli {

// Writes the command line's start text, its delay, the BASIC program, the input script
// and the rewind switch into the configuration the launcher made. The error is the
// complete message of a file that could not be used.
std::expected<void, std::string> fill_session_config(const Options& options, SessionSetup& setup);

// Why the start-up program cannot be loaded by either method, as far as its text shows
// before the machine starts: no numbered line at all, or a line without a number.
std::optional<std::string> start_program_refusal(const Options& options, const SessionConfig& config);

}  // namespace plena::cli
