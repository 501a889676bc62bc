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

namespace {

UINT console_code_page_before = 0;

void restore_console_code_page() { SetConsoleOutputCP(console_code_page_before); }

// Every text the program writes is UTF-8, and a console shows the bytes it gets in its own
// code page: it is set to UTF-8 for the run and given back at the end, so that the prompt
// the user returns to is as it was.
void write_utf8_to_console() noexcept {
  const UINT before = GetConsoleOutputCP();
  if (before == 0 || before == CP_UTF8) return;  // no console, or one that already reads UTF-8
  if (!SetConsoleOutputCP(CP_UTF8)) return;
  console_code_page_before = before;
  std::atexit(restore_console_code_page);
}

}  // namespace

void attach_console() noexcept {
  auto usable = [](HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; };
  const bool out_ok = usable(GetStdHandle(STD_OUTPUT_HANDLE));
  const bool err_ok = usable(GetStdHandle(STD_ERROR_HANDLE));
  if (out_ok && err_ok) {
    write_utf8_to_console();
    return;
  }
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  write_utf8_to_console();
  // A stream that already had a handle keeps it, so a redirection on the command line
  // survives while the other stream goes to the console.
  FILE* ignored = nullptr;
  if (!out_ok) freopen_s(&ignored, "CONOUT$", "w", stdout);
  if (!err_ok) freopen_s(&ignored, "CONOUT$", "w", stderr);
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

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  std::vector<std::string> out;
  for (int i = 1; i < argc; ++i) out.emplace_back(argv[i]);
  return out;
}

#endif

}  // namespace plena::cli
