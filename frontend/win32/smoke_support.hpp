#pragma once
// What the Wine smoke driver's steps share: the tally of checks, a run of the program, and
// bounded waits for its windows. Windows only; built into the driver, not the program.
#ifdef _WIN32
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plena::frontend::win32::smoke {

inline constexpr DWORD step_wait_ms = 10'000;
// A whole run of the program: Wine's first start in a fresh prefix takes longer than a step.
inline constexpr DWORD run_wait_ms = 120'000;

struct Tally {
  int passed = 0;
  int failed = 0;

  void check(bool ok, const char* name, const std::string& detail = {});
};

class Run {
 public:
  // With a log file, the program's standard error goes into it.
  Run(const std::filesystem::path& program, const std::wstring& arguments, const std::filesystem::path& folder,
      const std::filesystem::path& log = {});
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  bool started() const { return started_; }
  DWORD id() const { return process_.dwProcessId; }
  // The exit code, or none when it did not end in time.
  std::optional<DWORD> wait(DWORD ms) const;

 private:
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

// Waits up to a step for a condition the program reaches in its own time.
template <typename Condition>
bool eventually(Condition condition, DWORD ms = step_wait_ms) {
  for (DWORD waited = 0; waited <= ms; waited += 100) {
    if (condition()) return true;
    Sleep(100);
  }
  return false;
}

// A top-level window of that class belonging to the process (and, when `owner` is given,
// owned by it), waiting up to `ms`.
HWND find_window(DWORD process_id, const wchar_t* window_class, HWND owner = nullptr, DWORD ms = step_wait_ms);
// A child window of that class, waiting up to a step.
HWND find_child(HWND parent, const wchar_t* window_class);

// What a menu item or toolbar button sends to the frame.
void post_command(HWND window, std::uint32_t id);

// Standard dialogs of every kind share this class.
inline constexpr wchar_t dialog_class[] = L"#32770";

// A dialog the frame owns, once it holds all those controls (another process sees the
// dialog before its controls are made), waiting up to a step.
HWND find_dialog(DWORD process_id, HWND frame, std::initializer_list<int> control_ids);
// The dialog's control of that id is of that window class.
bool child_is(HWND dialog, int id, std::wstring_view window_class);
// What Cancel, Esc or the close box send.
void cancel(HWND dialog);
// The window goes within a step.
bool closes(HWND window);

std::optional<std::vector<std::uint8_t>> bytes_of(const std::filesystem::path& file);
bool holds(const std::optional<std::vector<std::uint8_t>>& bytes, std::string_view text);

// The frame's commands between the driver's pause and its resume: the title's paused
// mark, screenshot, fullscreen and the tool windows. `datadir` is the run's data folder.
void check_frame_commands(Tally& t, DWORD process_id, HWND frame, const std::filesystem::path& datadir);

// A run of a machine with a tape: the tape recorder opens and closes on Esc. `folder`
// holds the data folder (with the machine's ROM in bios/) and the tape "program.tap".
void check_tape_run(Tally& t, const std::filesystem::path& program, const std::filesystem::path& folder);

}  // namespace plena::frontend::win32::smoke
#endif
