#pragma once
#include <ostream>

#include "app/options.hpp"
#include "util/log.hpp"

namespace plena::cli {

// Every command but help, showusage and version, and every run: the catalogue commands,
// the headless run and the window. Returns the exit code; may throw (the caller guards).
int run_second_stage(const Options& options, Logger& logger, std::ostream& out);

}  // namespace plena::cli
