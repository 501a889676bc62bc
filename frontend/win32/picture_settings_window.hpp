#pragma once
// The modeless picture settings window: four slider rows, Normal per row, Reset and Close.
// What the controls mean is PictureSliders'; this is the dialog around it.
#ifdef _WIN32
#include <windows.h>

#include <array>

#include "frontend/win32/picture_sliders.hpp"

namespace plena::frontend::win32 {

class PictureSettingsWindow {
 public:
  PictureSettingsWindow() = default;
  ~PictureSettingsWindow();
  PictureSettingsWindow(const PictureSettingsWindow&) = delete;
  PictureSettingsWindow& operator=(const PictureSettingsWindow&) = delete;

  // Opens the window over `owner`, or brings it to the front keeping its values.
  void show(HWND owner, const PictureSettings& values);
  void set_values(const PictureSettings& values);
  PictureRequests take() { return sliders_.take(); }
  HWND dialog() const noexcept { return dialog_; }
  void update();

 private:
  static INT_PTR CALLBACK dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
  void build(HWND dialog);
  void close();

  PictureSliders sliders_;
  HWND dialog_ = nullptr;
  HWND reset_ = nullptr;
  std::array<HWND, 4> sliders_controls_{};
  std::array<HWND, 4> value_texts_{};
  std::array<HWND, 4> normal_buttons_{};
  std::array<HICON, 4> icons_{};
};

}  // namespace plena::frontend::win32
#endif
