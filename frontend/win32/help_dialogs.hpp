#pragma once
// The three small modal dialogs of the native chrome: step back (choose a rewind point),
// keys (the shortcuts) and about. Each returns when it closes.
#ifdef _WIN32
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "session/rewind_list.hpp"
#include "ui/keys_help.hpp"

namespace plena::frontend {

// The chosen point's id; empty when the user cancelled or closed the dialog.
std::optional<std::uint64_t> step_back_dialog(HWND owner, const std::vector<RewindListEntry>& entries);

void keys_dialog(HWND owner, const std::vector<KeysHelpRow>& rows);

// `link` is where the link leads (also its text); without one the box shows no link.
void about_dialog(HWND owner, std::string_view text, std::string_view link);

}  // namespace plena::frontend
#endif
