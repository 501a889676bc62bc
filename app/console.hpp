#pragma once

#include <string>
#include <vector>

namespace plena::cli {

// Loads later libraries from the system folder only (Windows; nothing elsewhere).
void restrict_library_search() noexcept;

// A windowed program started from a console has no standard streams of its own: attach
// to the parent's console and reopen the streams that are missing. Nothing elsewhere.
void attach_console() noexcept;

// The arguments after the program's name as UTF-8. Windows hands main its arguments in the
// ANSI code page, which loses every character outside it, so there they are read again
// from the wide command line; elsewhere argv is taken as it is.
std::vector<std::string> command_line_arguments(int argc, char** argv);

}  // namespace plena::cli
