#pragma once
#include <filesystem>
#include <optional>

#include "app/options.hpp"
#include "session/launcher.hpp"
#include "util/log.hpp"

namespace plena::cli {

// The window road: with a setup the trace file is connected first; without one the
// window opens on its machine chooser. Returns the exit code.
int run_window(const Options& options, Logger& logger, Launcher& launcher, std::optional<SessionSetup> setup,
               const std::filesystem::path& data_root);

}  // namespace plena::cli
