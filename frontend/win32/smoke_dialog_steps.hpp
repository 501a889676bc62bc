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

// A data root whose bios folder lies deeper than 260 characters: its ROM is found.
// `folder` holds data\bios\spectrum.rom.
void check_long_data_root(Tally& t, const std::filesystem::path& program, const std::filesystem::path& folder);

// A +3 run whose disk's working copy another program holds without sharing: told as in
// use, ending as a file that cannot be used. `folder` holds blanco.dsk and the +3 ROMs.
void check_held_working_copy(Tally& t, const std::filesystem::path& program, const std::filesystem::path& folder);

// A setting saved while another program holds config\global.json: told with the reason,
// the file left as it was.
void check_held_configuration(Tally& t, const std::filesystem::path& program, const std::filesystem::path& work);

// A capture and a trace another program holds without sharing: each is said to be in use
// and left as it was.
void check_held_outputs(Tally& t, const std::filesystem::path& program, const std::filesystem::path& work);

// The bios index another program holds without sharing: said to be in use, read and kept
// by neither side, the run going on with the ROM of `folder`'s data folder.
void check_held_bios_index(Tally& t, const std::filesystem::path& program, const std::filesystem::path& folder);

// What a console showed of a run from its prompt given "nope ñ ü.tap", which does not
// exist: the name as it is, not its UTF-8 bytes read in another code page.
void check_console_names(Tally& t, const std::filesystem::path& capture);

}  // namespace plena::frontend::win32::smoke
#endif
