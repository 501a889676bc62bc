#include "app/console.hpp"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "util/wide_text.hpp"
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

namespace {
UINT console_code_page = 0;
void restore_console_code_page() { SetConsoleOutputCP(console_code_page); }
}  // namespace

void console_text_utf8() noexcept {
  // Only a console has a code page; files and pipes get the UTF-8 bytes as they are.
  DWORD mode = 0;
  const bool console =
      GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) || GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode);
  if (!console) return;
  const UINT previous = GetConsoleOutputCP();
  if (previous == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return;
  // The console is the user's: it gets its own code page back when the program ends.
  console_code_page = previous;
  std::atexit(restore_console_code_page);
}

std::vector<std::string> command_line_arguments(int, char**) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> out;
  if (wide == nullptr) return out;
  for (int i = 1; i < count; ++i) out.push_back(plena::to_utf8(wide[i]));
  LocalFree(static_cast<HLOCAL>(wide));
  return out;
}

#else

void restrict_library_search() noexcept {}
void attach_console() noexcept {}
void console_text_utf8() noexcept {}

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  std::vector<std::string> out;
  for (int i = 1; i < argc; ++i) out.emplace_back(argv[i]);
  return out;
}

#endif

}  // namespace plena::cli
