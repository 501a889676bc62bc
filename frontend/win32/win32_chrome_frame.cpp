/*
 * Arranges the native frame window around its video child and moves it in and out of full screen.
 * Fitting the frame to a picture and finding the largest picture both measure the live bars, then
 * let Windows add borders, caption and menu for the frame's DPI. Bar visibility is the user's
 * setting masked by fullscreen_, so that flag has to change before show_bars runs. Changes to the
 * frame or its menu end in update_layout, which gives the video what the bars leave.
 */
#include "frontend/win32/win32_chrome.hpp"

namespace plena::frontend::win32 {

namespace {
int window_height(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r.bottom - r.top;
}

MONITORINFO monitor_of(HWND window) {
  MONITORINFO info{};
  // GetMonitorInfoW fails unless the size is filled in first.
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
  return info;
}

PixelRect pixel_rect(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }
}  // namespace

bool Win32Chrome::toolbar_visible() const { return bars_.toolbar_shown() && !fullscreen_; }
bool Win32Chrome::status_bar_visible() const { return bars_.status_bar_shown() && !fullscreen_; }

void Win32Chrome::show_bars() {
  if (toolbar_ != nullptr) ShowWindow(toolbar_, toolbar_visible() ? SW_SHOW : SW_HIDE);
  if (status_ != nullptr) ShowWindow(status_, status_bar_visible() ? SW_SHOW : SW_HIDE);
}

void Win32Chrome::update_layout() {
  if (frame_ == nullptr || video_ == nullptr) return;
  // Both bars resize themselves to the frame on these messages, so they go out before the heights
  // are read below.
  if (toolbar_ != nullptr) SendMessageW(toolbar_, TB_AUTOSIZE, 0, 0);
  if (status_ != nullptr) SendMessageW(status_, WM_SIZE, SIZE_RESTORED, 0);
  RECT client{};
  GetClientRect(frame_, &client);
  const int top = toolbar_visible() && toolbar_ != nullptr ? window_height(toolbar_) : 0;
  const int bottom = status_bar_visible() && status_ != nullptr ? window_height(status_) : 0;
  const PixelRect r = video_rect(client.right - client.left, client.bottom - client.top, top, bottom);
  MoveWindow(video_, r.x, r.y, r.width, r.height, TRUE);
}

void Win32Chrome::fit_to_video(int width, int height) {
  if (fullscreen_ || frame_ == nullptr) return;
  const int frame_dpi = dpi();
  const int toolbar = toolbar_visible() && toolbar_ != nullptr ? window_height(toolbar_) : 0;
  const int status = status_bar_visible() && status_ != nullptr ? window_height(status_) : 0;
  const ClientSize need = fit_client_size(width, height, frame_dpi, toolbar, status);
  RECT r{0, 0, need.width, need.height};
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(frame_, GWL_STYLE));
  // Turns the client size into an outer size; left and top may go negative, so only the
  // differences count. It assumes a menu bar of a single line.
  AdjustWindowRectExForDpi(&r, style, GetMenu(frame_) != nullptr, 0, static_cast<UINT>(frame_dpi));
  constexpr UINT keep = SWP_NOZORDER | SWP_NOACTIVATE;
  SetWindowPos(frame_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, keep | SWP_NOMOVE);

  // A menu bar wrapped onto more lines took client height: grow once more by it.
  RECT client{};
  GetClientRect(frame_, &client);
  RECT window{};
  GetWindowRect(frame_, &window);
  if (client.bottom - client.top < need.height) {
    // Borders, caption and the wrapped menu together. With 600 needed, a client height of 580 in a
    // window of 660 gives 80, so the window grows to 680.
    const int extra = (window.bottom - window.top) - (client.bottom - client.top);
    SetWindowPos(frame_, nullptr, 0, 0, window.right - window.left, need.height + extra, keep | SWP_NOMOVE);
    GetWindowRect(frame_, &window);
  }
  const PixelPoint place = clamp_into_work_area(pixel_rect(window), pixel_rect(monitor_of(frame_).rcWork));
  if (place.x != window.left || place.y != window.top) {
    SetWindowPos(frame_, nullptr, place.x, place.y, 0, 0, keep | SWP_NOSIZE);
  }
  update_layout();
}

VideoSize Win32Chrome::max_video_size() {
  if (frame_ == nullptr) return {};
  const int frame_dpi = dpi();
  const RECT work = monitor_of(frame_).rcWork;
  const int bars = (toolbar_visible() && toolbar_ != nullptr ? window_height(toolbar_) : 0) +
                   (status_bar_visible() && status_ != nullptr ? window_height(status_) : 0);
  // A client area of no width and only the bars' height: once adjusted, it measures everything
  // around the picture. Bars of 50 in a frame that adds 16 by 59 give 16 by 109.
  RECT r{0, 0, 0, bars};
  AdjustWindowRectExForDpi(&r, static_cast<DWORD>(GetWindowLongPtrW(frame_, GWL_STYLE)), GetMenu(frame_) != nullptr, 0,
                           static_cast<UINT>(frame_dpi));
  return largest_video_size(work.right - work.left, work.bottom - work.top, r.right - r.left, r.bottom - r.top,
                            frame_dpi);
}

void Win32Chrome::set_fullscreen(bool on) {
  if (on == fullscreen_ || frame_ == nullptr) return;
  if (on) {
    saved_placement_ = WINDOWPLACEMENT{};
    saved_placement_.length = sizeof saved_placement_;
    // Placement and style are read before anything changes, since leaving full screen restores the
    // window from them.
    GetWindowPlacement(frame_, &saved_placement_);
    saved_style_ = GetWindowLongPtrW(frame_, GWL_STYLE);
    fullscreen_ = true;
    menu_visible_ = false;
    // Detaching the menu does not destroy it, so menu_ can be attached again later.
    SetMenu(frame_, nullptr);
    SetWindowLongPtrW(frame_, GWL_STYLE, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    show_bars();
    update_layout();
    const RECT screen = monitor_of(frame_).rcMonitor;
    SetWindowPos(frame_, HWND_TOP, screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top,
                 SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  } else {
    fullscreen_ = false;
    menu_visible_ = true;
    SetWindowLongPtrW(frame_, GWL_STYLE, saved_style_);
    SetMenu(frame_, menu_);
    show_bars();
    update_layout();
    SetWindowPlacement(frame_, &saved_placement_);
    // Moves and sizes nothing: SWP_FRAMECHANGED makes Windows recompute the frame for the restored
    // style.
    SetWindowPos(frame_, nullptr, 0, 0, 0, 0,
                 SWP_NOOWNERZORDER | SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  }
  // The client area has its final size only now, in either direction, so the video is placed
  // again.
  update_layout();
}

void Win32Chrome::set_menu_visible(bool on) {
  if (on == menu_visible_ || frame_ == nullptr) return;
  menu_visible_ = on;
  SetMenu(frame_, on ? menu_ : nullptr);
  DrawMenuBar(frame_);
  update_layout();
}

}  // namespace plena::frontend::win32
