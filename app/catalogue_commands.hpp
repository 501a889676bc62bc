#pragma once
#include <ostream>

#include "app/options.hpp"
#include "session/launcher.hpp"
#include "util/log.hpp"

namespace plena::cli {

// The seven catalogue commands (listfull to systeminfo); returns the exit code.
int run_catalogue_command(const Options& options, Logger& logger, Launcher& launcher, std::ostream& out);

}  // namespace plena::cli
