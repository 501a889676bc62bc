/*
 * Creates controls and dialogs and fills list views with plain Win32 calls and messages, keeping
 * no state between calls. create_control turns dialog units into pixels and hands down the
 * parent's font; create_list_view builds on it, so both need a parent that is a dialog. A list is
 * then filled through set_list_row and cut back with delete_list_rows_from.
 */
#include "frontend/win32/toolkit.hpp"

namespace plena::frontend::win32 {

HWND create_control(HWND parent, const wchar_t* window_class, std::wstring_view text, DWORD style,
                    const DialogRect& rect, int id, DWORD ex_style) {
  // MapDialogRect converts edges, so the size goes in as right and bottom and comes out as a
  // difference: x 10 with width 50 enters as 10 and 60.
  RECT pixels{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
  MapDialogRect(parent, &pixels);
  const std::wstring title(text);
  HWND control = CreateWindowExW(ex_style, window_class, title.c_str(), style | WS_CHILD | WS_VISIBLE, pixels.left,
                                 pixels.top, pixels.right - pixels.left, pixels.bottom - pixels.top, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(control, WM_SETFONT, SendMessageW(parent, WM_GETFONT, 0, 0), FALSE);
  return control;
}

HWND create_list_view(HWND parent, const DialogRect& rect, int id, std::span<const std::wstring> titles,
                      std::span<const int> widths, DWORD list_ex_style, bool no_header) {
  DWORD style = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_TABSTOP;
  if (no_header) style |= LVS_NOCOLUMNHEADER;
  HWND list = create_control(parent, WC_LISTVIEWW, L"", style, rect, id, WS_EX_CLIENTEDGE);
  if (list == nullptr) return nullptr;
  const DWORD ex = list_ex_style | LVS_EX_FULLROWSELECT;
  // Mask and value are the same, so this turns these styles on and leaves the others alone.
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, ex, ex);
  for (std::size_t i = 0; i < titles.size(); ++i) {
    // A title without a matching width gets a column of width 0.
    RECT width{0, 0, i < widths.size() ? widths[i] : 0, 0};
    MapDialogRect(parent, &width);
    std::wstring title = titles[i];
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = width.right;
    column.pszText = title.data();
    SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
  }
  return list;
}

void set_list_row(HWND list, int row, std::span<const std::wstring> cells) {
  if (cells.empty()) return;
  const auto count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  std::wstring first = cells[0];
  LVITEMW item{};
  item.iItem = row;
  item.pszText = first.data();
  // With 5 rows, row 2 is overwritten and row 5 is appended. Only the insert reads the mask;
  // without LVIF_TEXT it would ignore the text.
  if (row < count) {
    SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  } else {
    item.mask = LVIF_TEXT;
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  for (std::size_t column = 1; column < cells.size(); ++column) {
    std::wstring text = cells[column];
    LVITEMW sub{};
    sub.iSubItem = static_cast<int>(column);
    sub.pszText = text.data();
    SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&sub));
  }
}

void delete_list_rows_from(HWND list, std::size_t count) {
  // Deleting from the end keeps the remaining indices valid: 5 rows cut to 3 lose row 4, then row
  // 3. The signed index starts at -1 for an empty list, which ends the loop at once.
  for (LRESULT row = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) - 1; row >= 0 && static_cast<std::size_t>(row) >= count;
       --row) {
    SendMessageW(list, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
  }
}

HWND open_modeless_dialog(const DialogTemplate& words, HWND owner, DLGPROC proc, void* owner_object) {
  // The object arrives with WM_INITDIALOG before this call returns, and dialog_owner keeps the
  // bare pointer, so it must outlive the dialog.
  HWND made = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(words.data()),
                                         owner, proc, reinterpret_cast<LPARAM>(owner_object));
  if (made != nullptr) ShowWindow(made, SW_SHOW);
  return made;
}

}  // namespace plena::frontend::win32
