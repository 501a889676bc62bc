/*
 * Starts the program under test, finds its windows, posts to them and reads back what it wrote,
 * for the step files to judge. A Run owns the process, and its id is what the window searches
 * filter by. Posting does not wait for an effect, so a step follows it with a polled condition
 * through eventually. Results come back as null, false or an empty optional instead of exceptions,
 * and Tally turns them into counts and printed lines.
 */
#include "frontend/win32/smoke_support.hpp"

#include <array>
#include <cstdio>
#include <utility>

#include "util/file_io.hpp"

namespace plena::frontend::win32::smoke {

namespace fs = std::filesystem;

// The detail is printed on failure alone. Each line is flushed, so the results so far are kept if
// the driver dies later.
void Tally::check(bool ok, const char* name, const std::string& detail) {
  if (ok) {
    ++passed;
    std::printf("ok: %s\n", name);
  } else {
    ++failed;
    std::printf("FALLO: %s%s%s\n", name, detail.empty() ? "" : ": ", detail.c_str());
  }
  std::fflush(stdout);
}

namespace {
std::wstring quoted(const std::wstring& s) { return L"\"" + s + L"\""; }
}  // namespace

// Without a log the program keeps its default output and inherits no handles.
Run::Run(const fs::path& program, const std::wstring& arguments, const fs::path& folder, const fs::path& log) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  HANDLE log_file = INVALID_HANDLE_VALUE;
  if (!log.empty()) {
    // The handle must be inheritable for the child to write through it; read sharing lets the
    // steps open the log while the run goes on.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    log_file = CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = log_file;
    startup.hStdError = log_file;
  }
  // CreateProcessW may write into the command line, so it gets a buffer of its own. The quotes
  // keep a program path with spaces in one piece.
  std::wstring line = quoted(program.wstring()) + L" " + arguments;
  started_ = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, log_file != INVALID_HANDLE_VALUE, 0,
                            nullptr, folder.c_str(), &startup, &process_) != 0;
  // The child has its own inherited copy, so closing this one does not cut off its output.
  if (log_file != INVALID_HANDLE_VALUE) CloseHandle(log_file);
}

Run::~Run() {
  if (!started_) return;
  // A process still running is stopped with code 99, so a step that gave up leaves none behind.
  if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 99);
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

// Empty when the process did not start or outlasts ms. Waiting comes first because
// GetExitCodeProcess reports 259 for a live process, which would pass for a real code.
std::optional<DWORD> Run::wait(DWORD ms) const {
  if (!started_ || WaitForSingleObject(process_.hProcess, ms) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

namespace {
struct Search {
  DWORD process_id;
  const wchar_t* window_class;
  HWND owner;
  HWND found;
};

BOOL CALLBACK match_window(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  std::array<wchar_t, 64> name{};
  GetClassNameW(window, name.data(), static_cast<int>(name.size()));
  // A null owner accepts a window with any owner or none.
  if (process == search->process_id && std::wstring_view(name.data()) == search->window_class &&
      (search->owner == nullptr || GetWindow(window, GW_OWNER) == search->owner)) {
    search->found = window;
    // FALSE ends the enumeration at the first match.
    return FALSE;
  }
  return TRUE;
}
}  // namespace

HWND find_window(DWORD process_id, const wchar_t* window_class, HWND owner, DWORD ms) {
  HWND found = nullptr;
  eventually(
      [&] {
        // A new Search for each try, so no earlier result is carried over.
        Search search{process_id, window_class, owner, nullptr};
        EnumWindows(match_window, reinterpret_cast<LPARAM>(&search));
        found = search.found;
        return found != nullptr;
      },
      ms);
  return found;
}

HWND find_child(HWND parent, const wchar_t* window_class) {
  HWND found = nullptr;
  eventually([&] { return (found = FindWindowExW(parent, nullptr, window_class, nullptr)) != nullptr; });
  return found;
}

// The id must fit in 16 bits, since MAKEWPARAM keeps the low word.
void post_command(HWND window, std::uint32_t id) { PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

HWND find_dialog(DWORD process_id, HWND frame, std::initializer_list<int> control_ids) {
  HWND found = nullptr;
  eventually([&] {
    // Looks with a wait of 0, leaving the waiting to the outer loop, which also tries again when
    // the dialog is there before its controls.
    found = find_window(process_id, dialog_class, frame, 0);
    for (const int id : control_ids) {
      if (found != nullptr && GetDlgItem(found, id) == nullptr) found = nullptr;
    }
    return found != nullptr;
  });
  return found;
}

bool child_is(HWND dialog, int id, std::wstring_view window_class) {
  HWND child = GetDlgItem(dialog, id);
  std::array<wchar_t, 64> name{};
  return child != nullptr && GetClassNameW(child, name.data(), static_cast<int>(name.size())) > 0 &&
         window_class == name.data();
}

void cancel(HWND dialog) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }

bool closes(HWND window) {
  return eventually([&] { return IsWindow(window) == FALSE; });
}

// Empty when the file cannot be read, for instance while a HeldFile has it.
std::optional<std::vector<std::uint8_t>> bytes_of(const fs::path& file) {
  auto bytes = plena::read_file(file, plena::max_read_size);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

// A log that could not be read holds nothing, so a negated test needs a positive one beside it.
bool holds(const std::optional<std::vector<std::uint8_t>>& bytes, std::string_view text) {
  return bytes && std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()).find(text) !=
                      std::string_view::npos;
}

}  // namespace plena::frontend::win32::smoke
