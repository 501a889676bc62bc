#pragma once
// The modeless tape recorder window: a drawn display, eight icon buttons, the block list,
// the five tape options and Close. It shows a TapeRecorderModel and piles what the user
// does into requests the window application takes.
#ifdef _WIN32
#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "frontend/win32/tape_window_plan.hpp"

namespace plena::frontend::win32 {

class TapeRecorderWindow {
 public:
  TapeRecorderWindow() = default;
  ~TapeRecorderWindow();
  TapeRecorderWindow(const TapeRecorderWindow&) = delete;
  TapeRecorderWindow& operator=(const TapeRecorderWindow&) = delete;

  void show(HWND owner);
  void set_blocks(std::vector<MediaBlockInfo> blocks);
  void set_status(TapeStatus status);
  TapeRecorderRequests take() { return std::exchange(requests_, TapeRecorderRequests{}); }
  HWND dialog() const noexcept { return dialog_; }
  void refresh();

 private:
  static INT_PTR CALLBACK dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
  void build(HWND dialog);
  void draw_display(const DRAWITEMSTRUCT& item);
  void write_row(std::uint64_t row);
  void refresh_list();
  INT_PTR list_notify(const NMHDR& header);
  void command(int id, int code);
  void closed_by_user();
  std::optional<std::uint64_t> selected_list_row() const;

  TapeRecorderModel model_;
  TapeRecorderRequests requests_;
  HWND dialog_ = nullptr;
  HWND display_ = nullptr;
  HFONT big_font_ = nullptr;
  std::optional<TapeDisplayContent> shown_display_;
  HWND list_ = nullptr;
  HWND empty_text_ = nullptr;
  std::array<HWND, tape_option_count> options_{};
  std::array<HWND, 8> buttons_{};
  std::array<HICON, 8> icons_{};
  std::array<std::wstring, 8> tooltips_;
  HWND tooltip_ = nullptr;
  std::vector<std::uint64_t> shown_rows_;
  std::optional<std::uint64_t> prefixed_row_;
  bool full_refill_ = true;
  bool updating_ = false;
};

}  // namespace plena::frontend::win32
#endif
