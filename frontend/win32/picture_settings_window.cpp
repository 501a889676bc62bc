/*
 * Runs the modeless dialog around sliders_, which holds the values and decides what each user
 * action means. dialog_proc passes slider moves and button clicks to sliders_, then update()
 * copies the resulting state back to the controls. A non-null dialog_ marks the window as open:
 * build() sets it during WM_INITDIALOG and WM_DESTROY clears it. Requests wait in sliders_ until
 * take() collects them, even after the window has closed.
 */
#include "frontend/win32/picture_settings_window.hpp"

#include <commctrl.h>

#include "frontend/win32/swatch_pixels.hpp"
#include "frontend/win32/toolkit.hpp"
#include "ui/picture_settings.hpp"

namespace plena::frontend::win32 {

namespace {
// Row controls are numbered base plus row, and dialog_proc subtracts the base again: a click from
// 772 is Normal of row 2. The bases must stay at least picture_control_count apart.
constexpr int first_slider_id = 760;
constexpr int first_normal_id = 770;
constexpr int reset_id = 780;
}  // namespace

// Destroying the window sends WM_DESTROY to dialog_proc, which still uses this object, so it
// happens before anything else goes. The icons follow once no control shows them.
PictureSettingsWindow::~PictureSettingsWindow() {
  if (dialog_ != nullptr && IsWindow(dialog_)) DestroyWindow(dialog_);
  dialog_ = nullptr;
  for (HICON& icon : icons_) {
    if (icon != nullptr) DestroyIcon(icon);
    icon = nullptr;
  }
}

void PictureSettingsWindow::show(HWND owner, const PictureSettings& values) {
  if (dialog_ != nullptr) {
    SetForegroundWindow(dialog_);
    return;
  }
  // The values go in before the dialog is made, because build() reads them while handling
  // WM_INITDIALOG.
  sliders_.open(values);
  const DialogTemplate words = make_dialog_template(ui_text_wide(UiText::picture_settings), 326, 128);
  HWND made = open_modeless_dialog(words, owner, dialog_proc, this);
  if (made == nullptr) {
    dialog_ = nullptr;
    sliders_.close();
    return;
  }
}

void PictureSettingsWindow::set_values(const PictureSettings& values) {
  // The values are taken over even with no window open; only the refresh needs the controls to
  // exist.
  if (sliders_.set_from_outside(values) && dialog_ != nullptr) update();
}

void PictureSettingsWindow::build(HWND dialog) {
  dialog_ = dialog;
  UINT dpi = GetDpiForWindow(dialog);
  HIMAGELIST images = make_swatch_images(icon_scale(dpi != 0 ? static_cast<int>(dpi) : 96));
  create_control(dialog, L"Button", ui_text_wide(UiText::picture_frame), BS_GROUPBOX, {7, 7, 312, 94}, -1);
  for (std::size_t i = 0; i < picture_control_count; ++i) {
    const int y = 18 + 20 * static_cast<int>(i);
    HWND icon = create_control(dialog, L"Static", L"", SS_ICON | SS_CENTERIMAGE, {14, y + 1, 12, 15}, -1);
    if (images != nullptr) {
      // WM_DESTROY leaves the icons alone, so on a second opening the previous window's icon is
      // still held here and has to be freed before its handle is overwritten.
      if (icons_[i] != nullptr) DestroyIcon(icons_[i]);
      icons_[i] = ImageList_GetIcon(images, static_cast<int>(20 + i), ILD_TRANSPARENT);
      SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(icons_[i]), 0);
    }
    create_control(dialog, L"Static", to_wide(picture_slider_label(static_cast<std::uint8_t>(i))), SS_LEFT,
                   {30, y + 3, 52, 10}, -1);
    HWND slider = create_control(dialog, TRACKBAR_CLASSW, L"", WS_TABSTOP | TBS_HORZ | TBS_BOTTOM, {86, y, 150, 15},
                                 first_slider_id + static_cast<int>(i));
    const PictureRange& range = picture_ranges[i];
    SendMessageW(slider, TBM_SETRANGEMIN, FALSE, range.min);
    SendMessageW(slider, TBM_SETRANGEMAX, TRUE, range.max);
    SendMessageW(slider, TBM_SETLINESIZE, 0, 1);
    SendMessageW(slider, TBM_SETPAGESIZE, 0, 10);
    SendMessageW(slider, TBM_SETTIC, 0, range.neutral);
    // A new range that still holds the position leaves the thumb where the old range put
    // it (the left end for 0 of 0..100, also where 0 is the middle): a position other than
    // the value now makes the refresh below move the thumb whatever the value is.
    const std::int32_t value = sliders_.values()[i];
    // With a range of 0..100, a value of 100 is first placed at 0 and a value of 0 at 100, so
    // update() sees a difference and sets the real position.
    SendMessageW(slider, TBM_SETPOS, FALSE, value == range.max ? range.min : range.max);
    sliders_controls_[i] = slider;
    value_texts_[i] = create_control(dialog, L"Static", L"", SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX,
                                     {240, y + 1, 32, 13}, -1, WS_EX_STATICEDGE);
    normal_buttons_[i] =
        create_control(dialog, L"Button", ui_text_wide(UiText::picture_normal), BS_PUSHBUTTON | WS_TABSTOP,
                       {276, y, 36, 13}, first_normal_id + static_cast<int>(i));
  }
  reset_ = create_control(dialog, L"Button", ui_text_wide(UiText::picture_reset), BS_PUSHBUTTON | WS_TABSTOP,
                          {7, 107, 70, 14}, reset_id);
  create_control(dialog, L"Button", ui_text_wide(UiText::close), BS_PUSHBUTTON | WS_TABSTOP, {264, 107, 55, 14},
                 IDCANCEL);
  // Needs the stored handles of all rows and of reset_, so it comes after the last of them is
  // created.
  update();
  // ImageList_GetIcon made separate icons, so the list can go while the rows keep showing them.
  if (images != nullptr) ImageList_Destroy(images);
}

// Setting a position with TBM_SETPOS sends no WM_HSCROLL, so this refresh does not come back as a
// user's move.
void PictureSettingsWindow::update() {
  const PictureSettings& values = sliders_.values();
  for (std::size_t i = 0; i < picture_control_count; ++i) {
    // A slider already showing the value is left alone, so a drag is not disturbed.
    if (SendMessageW(sliders_controls_[i], TBM_GETPOS, 0, 0) != values[i]) {
      SendMessageW(sliders_controls_[i], TBM_SETPOS, TRUE, values[i]);
    }
    set_text(value_texts_[i], picture_value_text(static_cast<std::uint8_t>(i), values[i]));
    EnableWindow(normal_buttons_[i], sliders_.normal_enabled(i));
  }
  EnableWindow(reset_, sliders_.reset_enabled());
}

// Ending the drag first leaves its finished request pending for take(). DestroyWindow then clears
// dialog_ through WM_DESTROY before it returns.
void PictureSettingsWindow::close() {
  sliders_.close();
  if (dialog_ != nullptr) DestroyWindow(dialog_);
}

INT_PTR CALLBACK PictureSettingsWindow::dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = dialog_owner<PictureSettingsWindow>(dialog, message, lparam);
  if (self == nullptr) return FALSE;
  if (message == WM_INITDIALOG) {
    self->build(dialog);
    return TRUE;
  }
  switch (message) {
    case WM_HSCROLL: {
      const HWND control = reinterpret_cast<HWND>(lparam);
      for (std::size_t i = 0; i < picture_control_count; ++i) {
        if (control != self->sliders_controls_[i]) continue;
        // The position is asked of the control because the high word of wparam carries it only for
        // thumb codes. Any code but SB_THUMBTRACK, such as a key step or the end of tracking,
        // tells scroll() that the thumb is not held.
        const LRESULT position = SendMessageW(control, TBM_GETPOS, 0, 0);
        self->sliders_.scroll(i, static_cast<std::int64_t>(position), LOWORD(wparam) == SB_THUMBTRACK);
        self->update();
      }
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (HIWORD(wparam) != 0) return TRUE;
      if (id == reset_id) {
        self->sliders_.reset();
        self->update();
      } else if (id >= first_normal_id && id < first_normal_id + static_cast<int>(picture_control_count)) {
        self->sliders_.normal(static_cast<std::size_t>(id - first_normal_id));
        self->update();
      } else if (id == IDCANCEL) {
        self->close();
      }
      return TRUE;
    }
    // Clearing the handle here covers every way the window can be destroyed, so the next show()
    // creates a new one.
    case WM_DESTROY: self->dialog_ = nullptr; return FALSE;
    default: return FALSE;
  }
}

}  // namespace plena::frontend::win32
