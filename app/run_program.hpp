#pragma once
#include <ostream>

#include "app/options.hpp"
#include "util/log.hpp"

namespace plena::cli {

// Answers help, usage and version at once; hands every other command and run to the
// second stage. Never lets an exception out: anything uncaught is an internal error (6).
int run_program(const Options& options, Logger& logger, std::ostream& out);

}  // namespace plena::cli
