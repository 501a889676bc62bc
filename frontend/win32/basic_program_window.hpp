#pragma once
// The modeless BASIC program window: the file, how it reaches the machine and with which
// options, Load and Stop typing, the progress and the problems found. What the controls
// mean is BasicWindowState's; this is the dialog around it.
#ifdef _WIN32
#include <windows.h>

#include <array>
#include <string>

#include "frontend/win32/basic_window_plan.hpp"

namespace plena::frontend::win32 {

class BasicProgramWindow {
 public:
  BasicProgramWindow() = default;
  ~BasicProgramWindow();
  BasicProgramWindow(const BasicProgramWindow&) = delete;
  BasicProgramWindow& operator=(const BasicProgramWindow&) = delete;

  // Opens the window over `owner`, or brings it to the front; the options stay as left.
  void show(HWND owner);
  void set_file(std::string path);
  void update(BasicProgramStatus status);
  BasicProgramRequests take() { return state_.take(); }
  HWND dialog() const noexcept { return dialog_; }
  void refresh();

 private:
  static INT_PTR CALLBACK dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
  void build(HWND dialog);
  void command(int id, int code);
  void refresh_issues();

  BasicWindowState state_;
  HWND dialog_ = nullptr;
  HWND file_ = nullptr;
  HWND status_ = nullptr;
  HWND issues_ = nullptr;
  HWND start_ = nullptr;
  HWND step_ = nullptr;
  std::array<HWND, 2> methods_{};
  HWND numbering_ = nullptr;
  HWND new_ = nullptr;
  HWND run_ = nullptr;
  HWND fast_ = nullptr;
  std::array<HWND, 2> unknown_{};
  std::array<HWND, 2> syntax_{};
  HWND load_ = nullptr;
  HWND stop_ = nullptr;
};

}  // namespace plena::frontend::win32
#endif
