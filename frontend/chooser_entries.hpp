#pragma once
#include <vector>

#include "frontend/content_run.hpp"
#include "session/launcher.hpp"
#include "ui/machine_chooser_model.hpp"
#include "util/log.hpp"

namespace plena::frontend {

// The chooser's entries: every machine a registered core runs, hidden ones only while they
// run (`running`), with the option values the layers give them and their missing BIOS files.
std::vector<MachineChooserEntry> chooser_entries(Launcher& launcher, const RunInfo& running, Logger& logger);

}  // namespace plena::frontend
