/*
 * Shows two modal dialogs built from in-memory templates: a two-column list of keys and their
 * actions, and an about box with a picture, a text and an optional link. The caller's data travels
 * as the dialog's init parameter, and the dialog procedure creates the controls from it on
 * WM_INITDIALOG. The about box also needs its state for later messages: the picture is made once
 * at the control's pixel size, copied whenever Windows asks for it to be drawn, and freed after
 * the dialog has closed.
 */
#include "frontend/win32/help_dialogs.hpp"

#include <SDL3/SDL.h>
#include <commctrl.h>

#include <algorithm>
#include <array>
#include <string>

#include "frontend/win32/help_dialogs_plan.hpp"
#include "frontend/win32/toolkit.hpp"
#include "ui/imgui/about_banner.hpp"

namespace plena::frontend {

namespace {

using namespace win32;

INT_PTR CALLBACK keys_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lparam);
    const auto& rows = *reinterpret_cast<const std::vector<KeysHelpRow>*>(lparam);
    const std::array<std::wstring, 2> titles = {ui_text_wide(UiText::input_key_column),
                                                ui_text_wide(UiText::input_action_column)};
    const std::array<int, 2> widths = {70, 70};
    HWND list = create_list_view(dialog, {7, 7, 406, 205}, -1, titles, widths, 0, false);
    for (std::size_t n = 0; n < rows.size(); ++n) {
      const std::array<std::wstring, 2> cells = {to_wide(rows[n].key), to_wide(rows[n].action)};
      set_list_row(list, static_cast<int>(n), cells);
    }
    // Each column as wide as the wider of its header and its longest cell.
    for (int column = 0; column < 2; ++column) {
      // The two automatic widths overwrite each other, so each is read back before the next is
      // set: cells of 180 pixels and a header of 60 end at 180. For the last column the header
      // mode takes the rest of the list's width, so column 0 has to be settled first.
      SendMessageW(list, LVM_SETCOLUMNWIDTH, column, LVSCW_AUTOSIZE);
      const LRESULT cells = SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0);
      SendMessageW(list, LVM_SETCOLUMNWIDTH, column, LVSCW_AUTOSIZE_USEHEADER);
      const LRESULT header = SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0);
      SendMessageW(list, LVM_SETCOLUMNWIDTH, column, std::max(cells, header));
    }
    create_control(dialog, L"Button", ui_text_wide(UiText::chooser_ok), BS_DEFPUSHBUTTON | WS_TABSTOP,
                   {363, 219, 50, 14}, IDOK);
    return TRUE;
  }
  // IDCANCEL comes from Esc and the close box, as this dialog has no Cancel button.
  if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  return FALSE;
}

// What the about box needs while it is open. The text is a view of the caller's string, while the
// link is a copy because SDL_OpenURL takes a null-terminated string. The struct has no destructor,
// so about_dialog frees the banner.
struct AboutState {
  std::string_view text;
  std::string link;
  SDL_Surface* banner = nullptr;
};

void build_about(HWND dialog, AboutState& state) {
  HWND picture = create_control(dialog, L"Static", L"", SS_OWNERDRAW, {0, 0, 250, 64}, about_banner_id);
  // The 250 by 64 above are dialog units, whose size in pixels depends on the dialog font. The
  // control is measured because the banner is later copied without scaling.
  RECT size{};
  if (picture != nullptr) GetClientRect(picture, &size);
  if (state.banner != nullptr) SDL_DestroySurface(state.banner);
  state.banner = make_about_banner(size.right - size.left, size.bottom - size.top).release();
  create_control(dialog, L"Static", to_wide(state.text), SS_LEFT | SS_NOPREFIX, {7, 71, 236, 20}, -1);
  if (!state.link.empty()) {
    create_control(dialog, WC_LINK, to_wide("<a>" + state.link + "</a>"), WS_TABSTOP, {7, 95, 236, 10}, about_link_id);
  }
  HWND ok = create_control(dialog, L"Button", ui_text_wide(UiText::chooser_ok), BS_DEFPUSHBUTTON | WS_TABSTOP,
                           {193, 112, 50, 14}, IDOK);
  SetFocus(ok);
}

void draw_banner(const AboutState& state, const DRAWITEMSTRUCT& item) {
  const SDL_Surface* banner = state.banner;
  // The bitmap header has no field for the pitch: 32-bit rows are read as w * 4 bytes, so 2000 for
  // a width of 500. That is why the pitch is part of the test; without a copyable banner the area
  // is filled with one colour.
  if (banner != nullptr && banner_copyable(banner->w, banner->h, banner->pitch)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = banner->w;
    info.bmiHeader.biHeight = -banner->h;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(item.hDC, item.rcItem.left, item.rcItem.top, static_cast<DWORD>(banner->w),
                      static_cast<DWORD>(banner->h), 0, 0, 0, static_cast<UINT>(banner->h), banner->pixels, &info,
                      DIB_RGB_COLORS);
  } else {
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_WINDOWTEXT));
  }
}

INT_PTR CALLBACK about_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state = dialog_owner<AboutState>(dialog, message, lparam);
  if (state == nullptr) return FALSE;
  if (message == WM_INITDIALOG) {
    build_about(dialog, *state);
    return FALSE;  // OK has the focus
  }
  switch (message) {
    case WM_DRAWITEM: {
      if (wparam != about_banner_id) return FALSE;
      draw_banner(*state, *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NMHDR*>(lparam);
      // The link can be used by mouse (NM_CLICK) or with Enter while it has the focus (NM_RETURN).
      if (header.idFrom != about_link_id || (header.code != NM_CLICK && header.code != NM_RETURN)) return FALSE;
      SDL_OpenURL(state->link.c_str());
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wparam) != IDOK && LOWORD(wparam) != IDCANCEL) return FALSE;
      EndDialog(dialog, IDOK);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

void keys_dialog(HWND owner, const std::vector<KeysHelpRow>& rows) {
  const DialogTemplate words = make_dialog_template(ui_text_wide(UiText::keys), 420, 240);
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), owner,
                          keys_dialog_proc, reinterpret_cast<LPARAM>(&rows));
}

void about_dialog(HWND owner, std::string_view text, std::string_view link) {
  AboutState state{text, std::string(link), nullptr};
  const DialogTemplate words = make_dialog_template(ui_text_wide(UiText::about), 250, 133);
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), owner,
                          about_dialog_proc, reinterpret_cast<LPARAM>(&state));
  // Freed only here, since WM_DRAWITEM can ask for the banner as long as the dialog exists.
  if (state.banner != nullptr) SDL_DestroySurface(state.banner);
}

}  // namespace plena::frontend
