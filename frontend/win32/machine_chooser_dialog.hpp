#pragma once
// The native machine chooser: at the first start ("Choose machine") and from the menus
// ("Hardware"). A modal dialog over a MachineChooserModel.
#ifdef _WIN32
#include <windows.h>

#include <optional>
#include <string_view>
#include <vector>

#include "ui/machine_chooser_model.hpp"

namespace plena::frontend {

// Runs the dialog to its end; empty after Cancel, or at once without entries.
std::optional<MachineChoice> choose_machine_dialog(HWND owner, std::vector<MachineChooserEntry> entries,
                                                   std::string_view preselected, bool has_game, bool first_choice);

}  // namespace plena::frontend
#endif
