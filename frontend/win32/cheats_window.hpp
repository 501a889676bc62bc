#pragma once
// The modeless cheats window: the value finder above, the game's cheat list with its
// editor below, a message line and Close. What the controls mean is CheatsWindowState's;
// this is the dialog around it.
#ifdef _WIN32
#include <windows.h>

#include <vector>

#include "frontend/win32/cheats_window_plan.hpp"

namespace plena::frontend::win32 {

class CheatsWindow {
 public:
  CheatsWindow() = default;
  ~CheatsWindow();
  CheatsWindow(const CheatsWindow&) = delete;
  CheatsWindow& operator=(const CheatsWindow&) = delete;

  // Opens the window over `owner` on the game's list, or brings it to the front with it.
  void show(HWND owner, std::vector<Cheat> cheats, bool game_open);
  void refresh(RamSearchReport report);
  CheatsModelRequests take() { return state_.take(); }
  HWND dialog() const noexcept { return dialog_; }

 private:
  static INT_PTR CALLBACK dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
  void build(HWND dialog);
  void refresh_candidates();
  void refresh_cheat_list();
  void write_editor();
  // The enabling rules and the message line.
  void update_controls();
  INT_PTR notify(const NMHDR& header);
  void command(int id, int code);

  CheatsWindowState state_;
  HWND dialog_ = nullptr;
  HWND count_ = nullptr;
  HWND filter_list_ = nullptr;
  HWND filter_value_ = nullptr;
  HWND filter_ = nullptr;
  HWND candidates_ = nullptr;
  HWND note_ = nullptr;
  HWND cheats_ = nullptr;
  HWND name_ = nullptr;
  HWND value_ = nullptr;
  HWND mode_list_ = nullptr;
  HWND add_ = nullptr;
  HWND change_ = nullptr;
  HWND remove_ = nullptr;
  HWND message_ = nullptr;
  // Set while the window rewrites a list, so that the list's notifications are not taken
  // for the user's.
  bool updating_ = false;
};

}  // namespace plena::frontend::win32
#endif
