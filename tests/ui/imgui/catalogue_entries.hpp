#pragma once

#include <filesystem>
#include <vector>

#include "ui/machine_chooser_model.hpp"

namespace plena::frontend {

// The visible compiled-in catalogue with each machine's default options and its missing
// BIOS files looked up in a bios folder holding only `rom` (none when empty).
std::vector<MachineChooserEntry> catalogue_entries(const std::filesystem::path& rom);

}  // namespace plena::frontend
