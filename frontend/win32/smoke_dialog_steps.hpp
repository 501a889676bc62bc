#pragma once
// The Wine smoke driver's steps for the machine chooser, the input configuration, the key
// capture and the tool windows. Windows only; built into the driver, not the program.
#ifdef _WIN32
#include <windows.h>

#include <filesystem>

#include "frontend/win32/smoke_support.hpp"

namespace plena::frontend::win32::smoke {

// A run without a machine: the first-choice chooser, owned by the frame; Cancel ends the
// program with 0 before any machine starts.
void check_first_choice(Tally& t, const std::filesystem::path& program, const std::filesystem::path& work);

// Between the driver's pause and its resume: the hardware chooser, the input dialog and
// its key capture open from their commands and close again.
void check_machine_dialogs(Tally& t, DWORD process_id, HWND frame);

// The reference the about box links to, in a run's data folder.
void write_about_reference(const std::filesystem::path& datadir);

// Between the driver's pause and its resume: the BASIC program and cheats windows, step
// back, keys and about open from their commands and close on IDCANCEL.
void check_tool_windows(Tally& t, DWORD process_id, HWND frame);

}  // namespace plena::frontend::win32::smoke
#endif
