/*
 * Keeps a modeless dialog in step with a tape recorder model. New blocks and status go into the
 * model first, and refresh then carries it to the controls, repainting the display and rewriting
 * list rows only where they differ. User actions arrive through dialog_proc, change the model and
 * gather in requests_ until the owner takes them. Notifications caused by the window's own list
 * changes are muted by updating_. Closing empties the model's blocks but leaves the object ready
 * for another show.
 */
#include "frontend/win32/tape_recorder_window.hpp"

#include <commctrl.h>

#include "frontend/win32/swatch_pixels.hpp"
#include "frontend/win32/toolkit.hpp"

namespace plena::frontend::win32 {

namespace {
constexpr int display_id = 705;
constexpr int list_id = 700;
constexpr int first_option_id = 710;
constexpr int first_button_id = 730;
// Left edges in dialog units. Buttons are 22 wide, so steps of 24 leave gaps of 2, while 79 to 111
// and 135 to 167 leave gaps of 10 that split the row into groups of four, two and two.
constexpr std::array<int, 8> button_x = {7, 31, 55, 79, 111, 135, 167, 191};
// Index in the swatch image list for the button at the same position in button_x.
constexpr std::array<int, 8> button_icon = {12, 5, 4, 13, 14, 15, 16, 0};
constexpr UINT draw_flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;

// COLORREF keeps red in the low byte, so the 0xRRGGBB value has to be turned round: 0xFFBE3C
// becomes 0x3CBEFF.
COLORREF colour(std::uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

void fill(HDC dc, const RECT& r, std::uint32_t rgb) {
  HBRUSH brush = CreateSolidBrush(colour(rgb));
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// The rectangle is taken by value because DrawTextW wants a pointer it may write through.
void draw_line(HDC dc, const std::string& text, RECT r, std::uint32_t rgb, UINT extra = 0) {
  SetTextColor(dc, colour(rgb));
  const std::wstring wide = to_wide(text);
  DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, draw_flags | extra);
}
}  // namespace

// The dialog goes first: its WM_DESTROY still reaches this object, and its controls use the icons
// and the font freed afterwards.
TapeRecorderWindow::~TapeRecorderWindow() {
  if (dialog_ != nullptr && IsWindow(dialog_)) DestroyWindow(dialog_);
  dialog_ = nullptr;
  for (HICON& icon : icons_) {
    if (icon != nullptr) DestroyIcon(icon);
    icon = nullptr;
  }
  if (big_font_ != nullptr) DeleteObject(big_font_);
}

// An open window is only brought to the front and keeps its contents; otherwise everything
// remembered about the previous dialog's controls is dropped.
void TapeRecorderWindow::show(HWND owner) {
  if (dialog_ != nullptr) {
    SetForegroundWindow(dialog_);
    return;
  }
  model_.clear();
  shown_rows_.clear();
  prefixed_row_.reset();
  shown_display_.reset();
  full_refill_ = true;
  const DialogTemplate words = make_dialog_template(ui_text_wide(UiText::tape_recorder), 330, 309);
  // WM_INITDIALOG arrives while the dialog is being created, so build runs inside this call and
  // the resets above must come before it.
  HWND made = open_modeless_dialog(words, owner, dialog_proc, this);
  if (made == nullptr) {
    dialog_ = nullptr;
    // A window that could not open is reported like one the user closed, so whoever takes the
    // requests learns that it is not there.
    closed_by_user();
    return;
  }
  dialog_ = made;
}

void TapeRecorderWindow::set_blocks(std::vector<MediaBlockInfo> blocks) {
  model_.set_blocks(std::move(blocks));
  // The refill is forced because plan_tape_list compares row numbers only: a new tape with the
  // same numbers but other texts would look unchanged.
  full_refill_ = true;
  if (dialog_ != nullptr) refresh();
}

// The model gets the status even while the window is closed; the controls are touched only if the
// model reports a change and the dialog exists.
void TapeRecorderWindow::set_status(TapeStatus status) {
  if (model_.set_status(std::move(status)) && dialog_ != nullptr) refresh();
}

// Requests already waiting are kept; the closed mark is added to them.
void TapeRecorderWindow::closed_by_user() {
  model_.open = false;
  model_.blocks.clear();
  model_.rows.clear();
  model_.selected_row.reset();
  requests_.closed = true;
}

void TapeRecorderWindow::build(HWND dialog) {
  // Set here and not left to show, because refresh at the end of build returns at once while
  // dialog_ is null.
  dialog_ = dialog;
  display_ = create_control(dialog, L"Static", L"", SS_OWNERDRAW, {7, 7, 316, 50}, display_id);

  LOGFONTW logfont{};
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  if (font != nullptr && GetObjectW(font, sizeof logfont, &logfont) != 0) {
    // Doubling keeps the sign, and with it the meaning, of the height: -11 becomes -22.
    logfont.lfHeight *= 2;
    logfont.lfWeight = FW_BOLD;
    if (HFONT big = CreateFontIndirectW(&logfont)) {
      // The font of an earlier opening is freed only once its replacement exists.
      if (big_font_ != nullptr) DeleteObject(big_font_);
      big_font_ = big;
    }
  }
  const UINT dpi = GetDpiForWindow(dialog);
  HIMAGELIST images = make_swatch_images(icon_scale(dpi != 0 ? static_cast<int>(dpi) : 96));
  tooltip_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr, GetModuleHandleW(nullptr), nullptr);
  for (std::size_t b = 0; b < buttons_.size(); ++b) {
    // BS_CHECKBOX, unlike the automatic kind, does not toggle itself on a click; refresh alone
    // sets the pressed look from the model.
    HWND button = create_control(dialog, L"Button", L"", BS_CHECKBOX | BS_PUSHLIKE | BS_ICON | WS_TABSTOP,
                                 {button_x[b], 61, 22, 22}, first_button_id + static_cast<int>(b));
    buttons_[b] = button;
    if (images != nullptr) {
      // BM_SETIMAGE does not hand the icon over to the button, so the one left from an earlier
      // opening is freed here.
      if (icons_[b] != nullptr) DestroyIcon(icons_[b]);
      icons_[b] = ImageList_GetIcon(images, button_icon[b], ILD_TRANSPARENT);
      SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icons_[b]));
    }
    tooltips_[b] = to_wide(tape_tooltip(static_cast<std::uint8_t>(b)));
    if (tooltip_ != nullptr) {
      TOOLINFOW tool{};
      tool.cbSize = sizeof tool;
      // TTF_IDISHWND makes uId the button's handle, and TTF_SUBCLASS lets the tooltip watch the
      // button's mouse messages by itself.
      tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      tool.hwnd = dialog;
      tool.uId = reinterpret_cast<UINT_PTR>(button);
      tool.lpszText = tooltips_[b].data();
      SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
  }
  const std::array<std::wstring, 3> titles = {ui_text_wide(UiText::block_column),
                                              ui_text_wide(UiText::block_content_column),
                                              ui_text_wide(UiText::block_duration_column)};
  const std::array<int, 3> widths = {40, 40, 44};
  list_ = create_list_view(dialog, {7, 89, 316, 118}, list_id, titles, widths, LVS_EX_GRIDLINES, false);
  // Replaces the provisional 40 with the wider of the header and the contents; refresh_list
  // repeats this after a refill.
  SendMessageW(list_, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE_USEHEADER);
  // Lies over the list's area; refresh shows one of the two and hides the other.
  empty_text_ = create_control(dialog, L"Static", L"", SS_CENTER | SS_NOPREFIX, {17, 138, 296, 20}, -1);
  create_control(dialog, L"Static", ui_text_wide(UiText::tape_hint), SS_LEFT, {7, 209, 316, 20}, -1);
  create_control(dialog, L"Button", ui_text_wide(UiText::options), BS_GROUPBOX, {7, 231, 316, 51}, -1);
  for (std::size_t i = 0; i < options_.size(); ++i) {
    // Two columns filled row by row: option 0 lands at (15, 242), 1 at (165, 242), 2 at (15, 254)
    // and 4 at (15, 266).
    const int x = i % 2 == 0 ? 15 : 165;
    const int y = 242 + 12 * static_cast<int>(i / 2);
    options_[i] = create_control(dialog, L"Button", L"", BS_AUTOCHECKBOX | WS_TABSTOP, {x, y, 146, 10},
                                 first_option_id + static_cast<int>(i));
  }
  create_control(dialog, L"Button", ui_text_wide(UiText::close), BS_PUSHBUTTON | WS_TABSTOP, {268, 288, 55, 14},
                 IDCANCEL);
  // Needs all the controls above to exist, since it writes to each group of them.
  refresh();
  // ImageList_GetIcon made separate icons, so the buttons do not depend on this list.
  if (images != nullptr) ImageList_Destroy(images);
}

void TapeRecorderWindow::draw_display(const DRAWITEMSTRUCT& item) {
  const TapeDisplayContent content = tape_display_content(model_);
  HDC dc = item.hDC;
  const RECT& r = item.rcItem;
  fill(dc, r, tape_background_colour);
  SetBkMode(dc, TRANSPARENT);
  const UINT dpi = GetDpiForWindow(item.hwndItem);
  const TapeDisplayGeometry g =
      tape_display_geometry({r.left, r.top, r.right - r.left, r.bottom - r.top}, dpi != 0 ? static_cast<int>(dpi) : 96);
  draw_line(dc, content.title, {g.left, g.top, g.right, g.split}, tape_text_colour);
  // Without the big font the block line is drawn in the font already in the DC.
  HGDIOBJ old_font = big_font_ != nullptr ? SelectObject(dc, big_font_) : nullptr;
  // The block line on the left and the state on the right share this area between the title and
  // the bar.
  const RECT lower{g.left, g.split, g.right, g.base - g.bar};
  draw_line(dc, content.block_line, lower, tape_text_colour);
  // Restored before the state is drawn, so that text has the normal size.
  if (old_font != nullptr) SelectObject(dc, old_font);
  const std::uint32_t state = tape_state_colour(content.playing, content.paused);
  draw_line(dc, content.state, lower, state, DT_RIGHT);
  fill(dc, {g.left, g.base - g.bar, g.right, g.base}, tape_bar_colour);
  const int filled = tape_filled_width(g, content.fraction);
  if (filled > 0) fill(dc, {g.left, g.base - g.bar, g.left + filled, g.base}, state);
}

void TapeRecorderWindow::write_row(std::uint64_t row) {
  const auto texts = model_.row_texts(row);
  const std::array<std::wstring, 3> cells = {to_wide(texts[0]), to_wide(texts[1]), to_wide(texts[2])};
  set_list_row(list_, static_cast<int>(row), cells);
}

// Writes as few rows as plan_tape_list allows: all of them, just those whose current mark changed,
// or none.
void TapeRecorderWindow::refresh_list() {
  const std::optional<std::uint64_t> current = model_.current_row();
  const TapeListPlan plan = plan_tape_list(full_refill_, shown_rows_, model_.rows, prefixed_row_, current);
  if (!plan.refill && plan.rewrite.empty()) return;
  // Changing items makes the list send LVN_ITEMCHANGED from within these calls; unmuted,
  // list_notify could call refresh again halfway through.
  updating_ = true;
  if (plan.refill) {
    for (std::uint64_t row = 0; row < model_.rows.size(); ++row) write_row(row);
    // Rows are first overwritten in place and then the surplus goes: from 10 rows to 6, rows 6 to
    // 9 are left over.
    delete_list_rows_from(list_, model_.rows.size());
    SendMessageW(list_, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE_USEHEADER);
    shown_rows_ = model_.rows;
    full_refill_ = false;
  } else {
    for (const std::uint64_t row : plan.rewrite) write_row(row);
  }
  // Remembered after either path, so the next plan knows which row carries the mark.
  prefixed_row_ = current;
  updating_ = false;
}

void TapeRecorderWindow::refresh() {
  if (dialog_ == nullptr) return;
  TapeDisplayContent content = tape_display_content(model_);
  if (!shown_display_ || *shown_display_ != content) {
    shown_display_ = std::move(content);
    // No background erase is needed, as draw_display fills the whole rectangle.
    InvalidateRect(display_, nullptr, FALSE);
  }
  for (std::size_t i = 0; i < options_.size(); ++i) {
    // An option without a value is shown unchecked and disabled.
    const std::optional<bool>& option = model_.status.options[i];
    set_text(options_[i], model_.option_label(static_cast<std::uint8_t>(i)));
    EnableWindow(options_[i], option.has_value());
    SendMessageW(options_[i], BM_SETCHECK, option.value_or(false) ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  for (std::size_t b = 0; b < buttons_.size(); ++b) {
    EnableWindow(buttons_[b], model_.button_enabled(static_cast<std::uint8_t>(b)));
    SendMessageW(buttons_[b], BM_SETCHECK,
                 tape_button_pressed(model_, static_cast<std::uint8_t>(b)) ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  refresh_list();
  const std::string empty = model_.empty_text();
  set_text(empty_text_, empty);
  ShowWindow(empty_text_, empty.empty() ? SW_HIDE : SW_SHOW);
  ShowWindow(list_, empty.empty() ? SW_SHOW : SW_HIDE);
  if (model_.scroll_to_selection) {
    // The request to scroll is used up once, so later refreshes leave the user's scroll position
    // alone.
    model_.scroll_to_selection = false;
    updating_ = true;
    LVITEMW state{};
    // The mask names the bits to change while `state` starts at zero; sent as it is, in the last
    // branch, it removes the selection and the focus.
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    if (model_.selected_row && *model_.selected_row < model_.rows.size()) {
      state.state = LVIS_SELECTED | LVIS_FOCUSED;
      const auto row = static_cast<WPARAM>(*model_.selected_row);
      SendMessageW(list_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
      SendMessageW(list_, LVM_ENSUREVISIBLE, row, FALSE);
    } else if (const auto selected = selected_list_row()) {
      SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(*selected), reinterpret_cast<LPARAM>(&state));
    }
    updating_ = false;
  }
}

std::optional<std::uint64_t> TapeRecorderWindow::selected_list_row() const {
  // LVM_GETNEXTITEM from -1 searches the whole list and answers -1 when no row is selected.
  const LRESULT row = SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
  if (row < 0) return std::nullopt;
  return static_cast<std::uint64_t>(row);
}

INT_PTR TapeRecorderWindow::list_notify(const NMHDR& header) {
  if (updating_) return FALSE;
  if (header.code == NM_DBLCLK) {
    const auto row = selected_list_row();
    if (!row) return TRUE;
    TapeRecorderRequests seek;
    // If the row gives no block, an empty request is merged and the model's selection stays as it
    // was.
    if (const auto block = tape_seek_block(model_, *row)) {
      model_.selected_row = *row;
      seek.seek_block = *block;
    }
    requests_.merge(seek);
    refresh();
    return TRUE;
  }
  if (header.code == LVN_ITEMCHANGED) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    // Only a row going from unselected to selected counts. Moving from row 2 to row 5 also reports
    // row 2 losing its selection, which is ignored.
    if ((change.uChanged & LVIF_STATE) != 0 && change.iItem >= 0 && (change.uNewState & LVIS_SELECTED) != 0 &&
        (change.uOldState & LVIS_SELECTED) == 0) {
      const auto row = static_cast<std::uint64_t>(change.iItem);
      model_.selected_row = row < model_.rows.size() ? std::optional(row) : std::nullopt;
      refresh();
    }
    return TRUE;
  }
  return FALSE;
}

void TapeRecorderWindow::command(int id, int code) {
  if (id == IDOK) {
    // Enter sends IDOK although the dialog has no such button; it seeks like a double click, but
    // only while the list has the focus.
    if (GetFocus() != list_) return;
    const auto row = selected_list_row();
    if (!row) return;
    if (const auto block = tape_seek_block(model_, *row)) {
      model_.selected_row = *row;
      requests_.seek_block = *block;
    }
    refresh();
  } else if (id == IDCANCEL) {
    closed_by_user();
    // WM_DESTROY arrives during this call and sets dialog_ to null.
    DestroyWindow(dialog_);
  } else if (code == 0 && id >= first_option_id && id < first_option_id + static_cast<int>(tape_option_count)) {
    const auto index = static_cast<std::size_t>(id - first_option_id);
    // The checkbox has already toggled itself when the click arrives, so this reads the new value.
    const bool value = SendMessageW(options_[index], BM_GETCHECK, 0, 0) == BST_CHECKED;
    std::optional<bool>& option = model_.status.options[index];
    if (option && *option != value) {
      // The model takes the value without waiting for the next status; otherwise the refresh below
      // would put the box back.
      option = value;
      if (index == tape_option_detailed_list) model_.rebuild_rows();
      requests_.option = TapeOptionChange{static_cast<std::uint8_t>(index), value};
    }
    refresh();
  } else if (code == 0 && id >= first_button_id && id < first_button_id + static_cast<int>(buttons_.size())) {
    // A press may ask for something or only change the model; refresh then shows the buttons as
    // the model has them.
    requests_.merge(model_.press(static_cast<std::uint8_t>(id - first_button_id)));
    refresh();
  }
}

INT_PTR CALLBACK TapeRecorderWindow::dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = dialog_owner<TapeRecorderWindow>(dialog, message, lparam);
  // Messages sent before WM_INITDIALOG have no window object yet.
  if (self == nullptr) return FALSE;
  if (message == WM_INITDIALOG) {
    self->build(dialog);
    return TRUE;
  }
  switch (message) {
    case WM_DRAWITEM:
      if (wparam != display_id) return FALSE;
      self->draw_display(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
      return TRUE;
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NMHDR*>(lparam);
      return header.idFrom == list_id ? self->list_notify(header) : FALSE;
    }
    case WM_COMMAND: self->command(LOWORD(wparam), HIWORD(wparam)); return TRUE;
    case WM_DESTROY:
      // A null dialog_ makes refresh return early and lets show open a new dialog, so the control
      // handles left over from this one are not used.
      self->dialog_ = nullptr;
      self->tooltip_ = nullptr;
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace plena::frontend::win32
