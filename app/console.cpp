#include "app/console.hpp"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#endif

namespace plena::cli {

#ifdef _WIN32

void restrict_library_search() noexcept { SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32); }

void attach_console() noexcept {
  auto usable = [](HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; };
  const bool out_ok = usable(GetStdHandle(STD_OUTPUT_HANDLE));
  const bool err_ok = usable(GetStdHandle(STD_ERROR_HANDLE));
  if (out_ok && err_ok) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  // A stream that already had a handle keeps it, so a redirection on the command line
  // survives while the other stream goes to the console.
  FILE* ignored = nullptr;
  if (!out_ok) freopen_s(&ignored, "CONOUT$", "w", stdout);
  if (!err_ok) freopen_s(&ignored, "CONOUT$", "w", stderr);
}

#else

void restrict_library_search() noexcept {}
void attach_console() noexcept {}

#endif

}  // namespace plena::cli
