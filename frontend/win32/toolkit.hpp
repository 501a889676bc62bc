#pragma once
// The small toolkit every native dialog is built with. Windows only: the portable halves
// (the template and the icon pictures) are in dialog_template.hpp and swatch_pixels.hpp.
#ifdef _WIN32
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "data/ui_text.hpp"
#include "frontend/win32/dialog_template.hpp"
#include "util/wide_text.hpp"

namespace plena::frontend::win32 {

using plena::to_utf8;
using plena::to_wide;

// The template's title type for wide Win32 texts.
inline DialogTemplate make_dialog_template(std::wstring_view title, std::uint16_t width, std::uint16_t height) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return make_dialog_template(std::u16string_view(reinterpret_cast<const char16_t*>(title.data()), title.size()), width,
                              height);
}

void set_text(HWND window, std::string_view text);
std::wstring get_text(HWND window);

// The interface text of that id in the current language; empty past the table.
std::wstring ui_text_wide(UiText id);

// A child control at a rectangle in the parent dialog's units, with the parent's font;
// null when Windows refuses it.
HWND create_control(HWND parent, const wchar_t* window_class, std::wstring_view text, DWORD style,
                    const DialogRect& rect, int id, DWORD ex_style = 0);

// A single-selection report list view with full-row selection and one column per title.
HWND create_list_view(HWND parent, const DialogRect& rect, int id, std::span<const std::wstring> titles,
                      std::span<const int> widths, DWORD list_ex_style, bool no_header);

// Writes one row's cells, appending the row when `row` is the item count.
void set_list_row(HWND list, int row, std::span<const std::wstring> cells);

// Deletes the list's rows from `count` on, the last first.
void delete_list_rows_from(HWND list, std::size_t count);

// Creates and shows a modeless dialog whose procedure gets `owner_object` at WM_INITDIALOG;
// null when Windows refuses it.
HWND open_modeless_dialog(const DialogTemplate& words, HWND owner, DLGPROC proc, void* owner_object);

// The object a dialog procedure serves: the WM_INITDIALOG parameter, kept in the dialog's
// user data when it comes; null for the messages that come before it.
template <class T>
T* dialog_owner(HWND dialog, UINT message, LPARAM lparam) {
  if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lparam);
  return reinterpret_cast<T*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// The 24 swatch icons at 16 × scale pixels with magenta masked out; the caller destroys
// the list. Null when the list cannot be made.
HIMAGELIST make_swatch_images(int scale);

}  // namespace plena::frontend::win32
#endif
