/*
 * Brings menu, toolbar, status bar and volume slider in line with the program's state. refresh
 * asks bars_ for a plan and touches only the parts it names: a menu is built anew and swapped in,
 * the toolbar is emptied and refilled, the status bar is measured and rewritten. In the other
 * direction, volume_proc turns slider movement into a request in pending_. The slider floats over
 * a placeholder button, so each toolbar rebuild must position it again.
 */
#include "frontend/win32/toolkit.hpp"
#include "frontend/win32/win32_chrome.hpp"
#include "frontend/win32/win32_messages.hpp"
#include "ui/menu_command.hpp"

namespace plena::frontend::win32 {

void Win32Chrome::refresh(const UiModel& model) {
  const RefreshPlan plan = bars_.refresh(model, dpi());
  if (plan.bars_changed) {
    show_bars();
    update_layout();
  }
  if (plan.menu) {
    if (plan.menu->unrepresentable > 0) logger_.warn(fmt::runtime(msg::menu_ids_lacking), plan.menu->unrepresentable);
    // The new menu is attached before the old one is destroyed, so the frame never holds a dead
    // handle. SetMenu does not free the menu it replaces. With the menu hidden, the new one is
    // just kept in menu_.
    HMENU old = std::exchange(menu_, build_menu_bar(*plan.menu));
    if (menu_visible_ && frame_ != nullptr) {
      SetMenu(frame_, menu_);
      DrawMenuBar(frame_);
    }
    if (old != nullptr) DestroyMenu(old);
  }
  if (plan.toolbar) rebuild_toolbar(*plan.toolbar);
  if (plan.status_changed) update_status_bar();
  // Never during a drag: the slider would jump back under the mouse.
  if (trackbar_ != nullptr && GetCapture() != trackbar_ &&
      SendMessageW(trackbar_, TBM_GETPOS, 0, 0) != static_cast<LRESULT>(plan.volume)) {
    // Sent only when the position differs, which spares a repaint on every refresh. Setting the
    // position by message raises no WM_HSCROLL, so it does not come back as a request.
    SendMessageW(trackbar_, TBM_SETPOS, TRUE, plan.volume);
  }
}

// The caller owns the returned bar. Popups appended to it belong to it, so destroying the bar
// frees them all.
HMENU Win32Chrome::build_menu_bar(const MenuPlan& plan) const {
  HMENU bar = CreateMenu();
  // The popup each depth appends to: the bar, then the open menu and submenus.
  std::vector<HMENU> parents{bar};
  for (const MenuPlanEntry& entry : plan.entries) {
    const auto depth = static_cast<std::size_t>(entry.depth);
    // An entry deeper than any open menu has no parent and is left out, such as one at depth 2
    // right after an action at depth 1.
    if (depth >= parents.size()) continue;
    // Closes the menus below this depth. A menu at depth 0 makes the list bar, menu; a submenu at
    // depth 1 makes it bar, menu, submenu; the next entry at depth 1 cuts it back to bar, menu and
    // so lands in the menu.
    parents.resize(depth + 1);
    HMENU parent = parents[depth];
    const std::wstring text = to_wide(entry.text);
    const UINT grayed = entry.grayed ? MF_GRAYED : 0;
    switch (entry.type) {
      case MenuPlanType::menu:
      case MenuPlanType::submenu: {
        HMENU popup = CreatePopupMenu();
        AppendMenuW(parent, MF_POPUP | MF_STRING | grayed, reinterpret_cast<UINT_PTR>(popup), text.c_str());
        parents.push_back(popup);
        break;
      }
      case MenuPlanType::action:
        AppendMenuW(parent, MF_STRING | grayed | (entry.checked ? MF_CHECKED : 0), entry.id, text.c_str());
        break;
      case MenuPlanType::separator: AppendMenuW(parent, MF_SEPARATOR, 0, nullptr); break;
    }
  }
  return bar;
}

void Win32Chrome::rebuild_toolbar(const std::vector<ToolbarRecord>& records) {
  if (toolbar_ == nullptr) return;
  while (SendMessageW(toolbar_, TB_BUTTONCOUNT, 0, 0) > 0) SendMessageW(toolbar_, TB_DELETEBUTTON, 0, 0);
  // Only now, with the buttons deleted, does nothing point into the old texts.
  tooltips_.clear();
  // The toolbar keeps pointers into these texts: no reallocation may move them.
  tooltips_.reserve(records.size());
  std::vector<TBBUTTON> buttons;
  buttons.reserve(records.size());
  for (const ToolbarRecord& record : records) {
    TBBUTTON button{};
    // For a separator the toolbar reads this number as a width in pixels, not as an image index.
    button.iBitmap = record.bitmap;
    button.idCommand = static_cast<int>(record.id);
    button.fsState = record.enabled ? TBSTATE_ENABLED : 0;
    button.fsStyle = record.separator ? BTNS_SEP : BTNS_BUTTON;
    // A separator with an id is a placeholder that can be found again by command, as the volume
    // slider's is below.
    if (!record.separator || record.id != 0) {
      tooltips_.push_back(record.separator ? std::wstring() : to_wide(record.text));
      if (!record.separator) button.iString = reinterpret_cast<INT_PTR>(tooltips_.back().c_str());
    }
    buttons.push_back(button);
  }
  SendMessageW(toolbar_, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
  update_layout();
  if (trackbar_ == nullptr) return;
  const LRESULT index = SendMessageW(toolbar_, TB_COMMANDTOINDEX, volume_slider_id, 0);
  // The rectangle is in toolbar coordinates, and the slider is the toolbar's child, so it can be
  // used as it is. When the placeholder is missing or has no rectangle, the slider is hidden.
  RECT place{};
  if (index >= 0 && SendMessageW(toolbar_, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&place)) != 0) {
    SetWindowPos(trackbar_, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  } else {
    ShowWindow(trackbar_, SW_HIDE);
  }
}

HICON Win32Chrome::status_icon(std::uint8_t index) {
  // Null is a usable answer: the status bar then shows no icon in that part.
  if (images_ == nullptr || index >= status_icons_.size()) return nullptr;
  if (status_icons_[index] == nullptr) status_icons_[index] = ImageList_GetIcon(images_, index, ILD_TRANSPARENT);
  return status_icons_[index];
}

void Win32Chrome::update_status_bar() {
  const std::vector<StatusPart>& parts = bars_.status_parts();
  if (status_ == nullptr || parts.empty()) return;
  const int frame_dpi = dpi();
  std::vector<std::wstring> texts;
  std::vector<int> widths;
  texts.reserve(parts.size());
  widths.reserve(parts.size());
  HDC dc = GetDC(status_);
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(status_, WM_GETFONT, 0, 0));
  // The texts must be measured in the font the status bar draws with; a new device context starts
  // with the system font, which would give wrong widths.
  HGDIOBJ old_font = dc != nullptr && font != nullptr ? SelectObject(dc, font) : nullptr;
  for (const StatusPart& part : parts) {
    texts.push_back(to_wide(part.text));
    SIZE size{};
    if (dc != nullptr) GetTextExtentPoint32W(dc, texts.back().c_str(), static_cast<int>(texts.back().size()), &size);
    widths.push_back(status_part_width(size.cx, part.has_icon, frame_dpi));
  }
  // The old font goes back in before the device context is released, since the status bar's font
  // must not stay selected.
  if (old_font != nullptr) SelectObject(dc, old_font);
  if (dc != nullptr) ReleaseDC(status_, dc);

  RECT client{};
  GetClientRect(status_, &client);
  const std::vector<int> edges = status_edges(widths, client.right - client.left,
                                              GetSystemMetricsForDpi(SM_CXVSCROLL, static_cast<UINT>(frame_dpi)));
  // The status bar takes the right edge of each part, not its width, hence the conversion by
  // status_edges. The parts must exist before texts and icons are set.
  SendMessageW(status_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
  for (std::size_t j = 0; j < parts.size(); ++j) {
    SendMessageW(status_, SB_SETTEXTW, j, reinterpret_cast<LPARAM>(texts[j].c_str()));
    // A null icon also removes one left from an earlier refresh.
    SendMessageW(status_, SB_SETICON, j,
                 reinterpret_cast<LPARAM>(parts[j].has_icon ? status_icon(parts[j].icon) : nullptr));
  }
}

LRESULT CALLBACK Win32Chrome::volume_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                          DWORD_PTR data) {
  auto* chrome = reinterpret_cast<Win32Chrome*>(data);
  // The slider is recognised by its handle in lparam; scroll messages from elsewhere go on to the
  // toolbar.
  if (message == WM_HSCROLL && chrome != nullptr && reinterpret_cast<HWND>(lparam) == chrome->trackbar_) {
    // The position is asked for because wparam carries it only for some scroll codes. A slider at
    // 37 merges set_volume with 37; whoever polls take_requests then applies it.
    const LRESULT position = SendMessageW(chrome->trackbar_, TBM_GETPOS, 0, 0);
    if (position >= 0 && position <= 100) {
      chrome->pending_.merge(request_for_command(MenuCommand::set_volume, static_cast<std::uint32_t>(position),
                                                 chrome->bars_.last_model()));
    }
    return 0;
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace plena::frontend::win32
