/*
 * Lets the user pick a rewind point from a modal list of thumbnails labelled with their age. The
 * state lives on the stack of step_back_dialog and reaches the dialog procedure as the creation
 * parameter. WM_INITDIALOG builds the controls from it, and OK or a double click stores the answer
 * in it before the dialog ends. List positions equal positions in the caller's vector, which is
 * how a selected row leads back to its entry.
 */
#include "frontend/win32/help_dialogs.hpp"

#include <commctrl.h>

#include <span>

#include "frontend/win32/help_dialogs_plan.hpp"
#include "frontend/win32/toolkit.hpp"
#include "ui/status_texts.hpp"

namespace plena::frontend {

namespace {

using namespace win32;

// The entries are borrowed from the caller, which is sound because the modal call does not return
// before the dialog ends. `list` stays null when there are no entries or the control could not be
// made, and `result` stays empty unless a point is chosen.
struct StepBackState {
  const std::vector<RewindListEntry>* entries = nullptr;
  HWND list = nullptr;
  std::optional<std::uint64_t> result;
};

// One cell-sized picture per entry, in the entries' order; the index of each entry's
// picture, or none when its bitmap could not be made.
std::vector<int> add_thumbnails(HIMAGELIST images, std::span<const RewindListEntry> entries,
                                const ThumbnailCell& cell) {
  std::vector<int> indices;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = cell.width;
  info.bmiHeader.biHeight = -cell.height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // Rows of 32-bit pixels need no padding, so width × height values cover the bitmap's memory
  // exactly.
  const std::size_t cell_pixels = static_cast<std::size_t>(cell.width) * static_cast<std::size_t>(cell.height);
  for (const RewindListEntry& entry : entries) {
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) {
      if (bitmap != nullptr) DeleteObject(bitmap);
      // An index is pushed for a failed entry too, or the later pictures would move to the wrong
      // entries.
      indices.push_back(I_IMAGENONE);
      continue;
    }
    draw_thumbnail_cell(entry.thumbnail, cell, std::span(static_cast<std::uint32_t*>(bits), cell_pixels));
    indices.push_back(ImageList_Add(images, bitmap, nullptr));
    // The image list keeps its own copy, so the bitmap can go at once.
    DeleteObject(bitmap);
  }
  return indices;
}

void build(HWND dialog, StepBackState& state) {
  const std::vector<RewindListEntry>& entries = *state.entries;
  create_control(dialog, L"Static", ui_text_wide(UiText::step_back_hint), SS_LEFT, {7, 7, 326, 20}, -1);
  HWND go = create_control(dialog, L"Button", ui_text_wide(UiText::step_back_go_back_here),
                           BS_DEFPUSHBUTTON | WS_TABSTOP, {206, 229, 60, 14}, IDOK);
  create_control(dialog, L"Button", ui_text_wide(UiText::chooser_cancel), BS_PUSHBUTTON | WS_TABSTOP,
                 {273, 229, 60, 14}, IDCANCEL);
  if (entries.empty()) {
    create_control(dialog, L"Static", ui_text_wide(UiText::step_back_no_points), SS_CENTER, {7, 31, 326, 191}, -1);
    // Leaving here keeps state.list null, which makes choose do nothing.
    EnableWindow(go, FALSE);
    return;
  }
  state.list = create_control(dialog, WC_LISTVIEWW, L"", LVS_ICON | LVS_SINGLESEL | LVS_AUTOARRANGE | WS_TABSTOP,
                              {7, 31, 326, 191}, step_back_list_id, WS_EX_CLIENTEDGE);
  if (state.list == nullptr) return;
  const ThumbnailCell cell = thumbnail_cell(entries);
  // If the image list cannot be made, the items still appear, with text only.
  std::vector<int> pictures(entries.size(), I_IMAGENONE);
  if (HIMAGELIST images = ImageList_Create(cell.width, cell.height, ILC_COLOR32, static_cast<int>(entries.size()), 0)) {
    pictures = add_thumbnails(images, entries, cell);
    // The list view has no LVS_SHAREIMAGELISTS style, so it destroys the image list along with
    // itself.
    SendMessageW(state.list, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
  }
  for (std::size_t n = 0; n < entries.size(); ++n) {
    // A named, mutable string, because pszText is a non-const pointer and must stay valid during
    // the insert message.
    std::wstring text = to_wide(format_age(entries[n].age));
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = static_cast<int>(n);
    item.iImage = pictures[n];
    item.pszText = text.data();
    SendMessageW(state.list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  // With the first point selected, Enter works at once through the default button.
  LVITEMW first{};
  first.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  first.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(state.list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&first));
  SetFocus(state.list);
}

void choose(HWND dialog, StepBackState& state) {
  if (state.list == nullptr) return;
  // Starting from -1 searches from the first item; the answer is -1 when nothing is selected.
  const LRESULT selected = SendMessageW(state.list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
  const auto point = step_back_answer(*state.entries, selected);
  // Without an answer the dialog stays open.
  if (!point) return;
  state.result = point;
  EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK step_back_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state = dialog_owner<StepBackState>(dialog, message, lparam);
  // Some messages, WM_SETFONT among them, arrive before WM_INITDIALOG hands over the state.
  if (state == nullptr) return FALSE;
  if (message == WM_INITDIALOG) {
    build(dialog, *state);
    // FALSE keeps the focus build gave the list; TRUE lets Windows focus the first control that
    // can take it.
    return state->list == nullptr ? TRUE : FALSE;  // the list took the focus
  }
  if (message == WM_COMMAND && LOWORD(wparam) == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wparam) == IDOK) {
    choose(dialog, *state);
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    const auto& header = *reinterpret_cast<const NMHDR*>(lparam);
    if (header.idFrom == step_back_list_id && header.code == NM_DBLCLK) {
      choose(dialog, *state);
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

// Returns none on cancel, with no entries, or when the dialog cannot open: only state.result is
// consulted, not the dialog's return value.
std::optional<std::uint64_t> step_back_dialog(HWND owner, const std::vector<RewindListEntry>& entries) {
  StepBackState state;
  state.entries = &entries;
  const DialogTemplate words = make_dialog_template(ui_text_wide(UiText::step_back_title), 340, 250);
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), owner,
                          step_back_dialog_proc, reinterpret_cast<LPARAM>(&state));
  return state.result;
}

}  // namespace plena::frontend
