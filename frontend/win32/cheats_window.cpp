/*
 * Builds the cheats dialog and keeps its two lists, editor and buttons in step with the model in
 * state_. User actions arrive through command and notify, change state_ first, and then the
 * affected parts are written again from the model. Writing a list makes it send notifications of
 * its own, so updating_ is set meanwhile and notify ignores them. Search reports and cheat lists
 * from outside are stored in the model before any control is touched, which lets them arrive
 * without a dialog. Requests wait in state_ until take() collects them.
 */
#include "frontend/win32/cheats_window.hpp"

#include <commctrl.h>

#include <array>

#include "frontend/win32/toolkit.hpp"

namespace plena::frontend::win32 {

namespace {

// Raw list-view state bits go to state_ in notify and come back from cheat_state_image, so these
// constants have to match the Windows values; a difference stops the build.
static_assert(list_state_selected == LVIS_SELECTED && list_state_image_mask == LVIS_STATEIMAGEMASK);

constexpr DWORD field_style = ES_AUTOHSCROLL | WS_TABSTOP;

template <std::size_t N>
void write_row(HWND list, std::size_t row, const std::array<std::string, N>& texts) {
  std::array<std::wstring, N> cells;
  for (std::size_t i = 0; i < N; ++i) cells[i] = to_wide(texts[i]);
  set_list_row(list, static_cast<int>(row), cells);
}

// Only the bits in `mask` change; a bit set in `mask` but not in `state` is cleared, which is how
// a row loses its selection.
void set_row_state(HWND list, std::size_t row, UINT mask, UINT state) {
  LVITEMW item{};
  item.stateMask = mask;
  item.state = state;
  SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

std::string field_text(HWND field) { return to_utf8(get_text(field)); }

// The order of `texts` fixes each item's index, as the combo boxes are unsorted, and those indexes
// are what choose_filter and choose_mode receive.
void add_items(HWND combo, std::initializer_list<UiText> texts) {
  for (const UiText id : texts) {
    const std::wstring text = ui_text_wide(id);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
}

}  // namespace

CheatsWindow::~CheatsWindow() {
  // The dialog may have gone already with its owner, hence IsWindow; otherwise WM_DESTROY is
  // handled during the call, while the object still exists.
  if (dialog_ != nullptr && IsWindow(dialog_)) DestroyWindow(dialog_);
  dialog_ = nullptr;
}

void CheatsWindow::show(HWND owner, std::vector<Cheat> cheats, bool game_open) {
  // Comes before both paths below, because an existing dialog is rewritten from the model and a
  // new one is filled from it in build, during creation.
  state_.opened(std::move(cheats), game_open);
  if (dialog_ != nullptr) {
    ShowWindow(note_, game_open ? SW_HIDE : SW_SHOW);
    refresh_cheat_list();
    refresh_candidates();
    write_editor();
    update_controls();
    SetForegroundWindow(dialog_);
    return;
  }
  const DialogTemplate words = make_dialog_template(ui_text_wide(UiText::cheats_title), 330, 344);
  HWND made = open_modeless_dialog(words, owner, dialog_proc, this);
  // Takes back opened() and any handle build has stored, so that the next show tries again from
  // the start.
  if (made == nullptr) {
    dialog_ = nullptr;
    state_.closed();
    return;
  }
  dialog_ = made;
}

void CheatsWindow::refresh(RamSearchReport report) {
  // Kept even without a dialog; build shows the latest report when the window opens.
  state_.model.set_search_report(std::move(report));
  if (dialog_ == nullptr) return;
  refresh_candidates();
  update_controls();
}

void CheatsWindow::build(HWND dialog) {
  // Stored before creation returns to show, so that command and notify have a valid handle from
  // the first message on.
  dialog_ = dialog;
  const CheatsModel& model = state_.model;
  create_control(dialog, L"Static", ui_text_wide(UiText::cheats_hint), SS_LEFT, {7, 7, 316, 28}, -1);
  create_control(dialog, L"Button", ui_text_wide(UiText::cheats_value_finder), BS_GROUPBOX, {7, 38, 316, 140}, -1);
  // WS_GROUP here and on the New search button encloses the two size radios, so these automatic
  // buttons clear only each other's mark.
  HWND bytes = create_control(dialog, L"Button", ui_text_wide(UiText::cheats_size_bytes),
                              BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, {14, 50, 50, 10}, cheats_bytes_id);
  HWND pairs = create_control(dialog, L"Button", ui_text_wide(UiText::cheats_size_pairs), BS_AUTORADIOBUTTON,
                              {69, 50, 90, 10}, cheats_pairs_id);
  SendMessageW(model.value_size == 1 ? pairs : bytes, BM_SETCHECK, BST_CHECKED, 0);
  create_control(dialog, L"Button", ui_text_wide(UiText::cheats_new_search), BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP,
                 {226, 48, 90, 14}, cheats_new_search_id);
  create_control(dialog, L"Static", ui_text_wide(UiText::cheats_filter_label), SS_LEFT, {14, 68, 32, 10}, -1);
  // For a drop-down combo box the height of 100 covers the opened list, not just the closed field.
  filter_list_ =
      create_control(dialog, L"ComboBox", L"", CBS_DROPDOWNLIST | WS_TABSTOP, {46, 66, 95, 100}, cheats_filter_list_id);
  add_items(filter_list_, {UiText::cheats_equal_to, UiText::cheats_not_equal_to, UiText::cheats_increased,
                           UiText::cheats_decreased, UiText::cheats_changed, UiText::cheats_unchanged});
  SendMessageW(filter_list_, CB_SETCURSEL, static_cast<WPARAM>(filter_item(model.filter)), 0);
  filter_value_ = create_control(dialog, L"Edit", to_wide(model.filter_value), field_style, {146, 66, 50, 13},
                                 cheats_filter_value_id, WS_EX_CLIENTEDGE);
  filter_ = create_control(dialog, L"Button", ui_text_wide(UiText::cheats_filter), BS_PUSHBUTTON | WS_TABSTOP,
                           {226, 66, 90, 14}, cheats_filter_id);
  count_ = create_control(dialog, L"Static", L"", SS_LEFT, {14, 84, 302, 10}, -1);
  const std::array<std::wstring, 2> candidate_titles = {ui_text_wide(UiText::cheats_address_column),
                                                        ui_text_wide(UiText::cheats_value_column)};
  const std::array<int, 2> candidate_widths = {50, 45};
  candidates_ =
      create_list_view(dialog, {14, 96, 302, 62}, cheats_candidates_id, candidate_titles, candidate_widths, 0, false);
  // The last column takes the width that the first leaves free.
  SendMessageW(candidates_, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE_USEHEADER);
  create_control(dialog, L"Button", ui_text_wide(UiText::cheats_for_this_game), BS_GROUPBOX, {7, 182, 316, 132}, -1);
  note_ = create_control(dialog, L"Static", ui_text_wide(UiText::cheats_not_saved_without_game), SS_LEFT,
                         {14, 194, 302, 10}, -1);
  ShowWindow(note_, model.game_open ? SW_HIDE : SW_SHOW);
  const std::array<std::wstring, 4> cheat_titles = {
      ui_text_wide(UiText::cheats_name_column), ui_text_wide(UiText::cheats_address_column),
      ui_text_wide(UiText::cheats_value_column), ui_text_wide(UiText::cheats_mode_column)};
  const std::array<int, 4> cheat_widths = {100, 50, 45, 45};
  // LVS_EX_CHECKBOXES draws each row's box from its state image, which refresh_cheat_list sets
  // together with the selection.
  cheats_ = create_list_view(dialog, {14, 206, 302, 54}, cheats_list_id, cheat_titles, cheat_widths, LVS_EX_CHECKBOXES,
                             false);
  SendMessageW(cheats_, LVM_SETCOLUMNWIDTH, 3, LVSCW_AUTOSIZE_USEHEADER);
  create_control(dialog, L"Static", ui_text_wide(UiText::cheats_name_label), SS_LEFT, {14, 267, 32, 10}, -1);
  name_ = create_control(dialog, L"Edit", L"", field_style, {46, 265, 100, 13}, cheats_name_id, WS_EX_CLIENTEDGE);
  create_control(dialog, L"Static", ui_text_wide(UiText::cheats_value_label), SS_LEFT, {151, 267, 32, 10}, -1);
  value_ = create_control(dialog, L"Edit", L"", field_style, {183, 265, 50, 13}, cheats_value_id, WS_EX_CLIENTEDGE);
  mode_list_ =
      create_control(dialog, L"ComboBox", L"", CBS_DROPDOWNLIST | WS_TABSTOP, {238, 265, 78, 100}, cheats_mode_list_id);
  add_items(mode_list_, {UiText::cheats_hold, UiText::cheats_once});
  add_ = create_control(dialog, L"Button", ui_text_wide(UiText::cheats_add), BS_PUSHBUTTON | WS_TABSTOP,
                        {14, 283, 90, 14}, cheats_add_id);
  change_ = create_control(dialog, L"Button", ui_text_wide(UiText::cheats_change), BS_PUSHBUTTON | WS_TABSTOP,
                           {108, 283, 55, 14}, cheats_change_id);
  remove_ = create_control(dialog, L"Button", ui_text_wide(UiText::cheats_remove), BS_PUSHBUTTON | WS_TABSTOP,
                           {167, 283, 55, 14}, cheats_remove_id);
  message_ = create_control(dialog, L"Static", L"", SS_LEFT, {7, 323, 254, 20}, -1);
  create_control(dialog, L"Button", ui_text_wide(UiText::close), BS_PUSHBUTTON | WS_TABSTOP, {268, 323, 55, 14},
                 IDCANCEL);
  // The fill-in steps need every handle above, so they stay at the end of build.
  refresh_candidates();
  refresh_cheat_list();
  write_editor();
  update_controls();
}

void CheatsWindow::refresh_candidates() {
  const CheatsModel& model = state_.model;
  // Setting an item's state sends LVN_ITEMCHANGED at once; without this flag notify would take the
  // rewrite for a user's choice and change the model while its rows are being read.
  updating_ = true;
  set_text(count_, candidates_text(model.search));
  const std::optional<std::size_t> chosen = selected_candidate_row(model);
  for (std::size_t row = 0; row < model.candidates.size(); ++row) {
    write_row(candidates_, row, candidate_row_texts(model.candidates[row]));
    // An empty `chosen` equals no row, so without a selection every row is unmarked; otherwise
    // just the one row is marked and the others lose their mark.
    set_row_state(candidates_, row, LVIS_SELECTED | LVIS_FOCUSED, chosen == row ? LVIS_SELECTED | LVIS_FOCUSED : 0);
  }
  // Rows left over from a longer result go while updating_ is still set, so that their
  // notifications are ignored too.
  delete_list_rows_from(candidates_, model.candidates.size());
  updating_ = false;
}

void CheatsWindow::refresh_cheat_list() {
  const CheatsModel& model = state_.model;
  updating_ = true;
  for (std::size_t row = 0; row < model.cheats.size(); ++row) {
    write_row(cheats_, row, cheat_row_texts(model.cheats[row]));
    const bool chosen = model.selected_cheat == row;
    // Tick, selection and focus are set in one message. The tick is the state image: 0x1000 is an
    // empty box and 0x2000 a ticked one.
    set_row_state(cheats_, row, LVIS_STATEIMAGEMASK | LVIS_SELECTED | LVIS_FOCUSED,
                  cheat_state_image(model.cheats[row].enabled) | (chosen ? LVIS_SELECTED | LVIS_FOCUSED : 0));
  }
  delete_list_rows_from(cheats_, model.cheats.size());
  updating_ = false;
}

// Replaces whatever the user has typed in the editor with the model's texts. The EN_CHANGE
// messages this raises are dropped in command, and CB_SETCURSEL sends no CBN_SELCHANGE, so nothing
// loops back.
void CheatsWindow::write_editor() {
  set_text(name_, state_.model.name_text);
  set_text(value_, state_.model.value_text);
  SendMessageW(mode_list_, CB_SETCURSEL, state_.model.mode == cheat_mode_once ? 1 : 0, 0);
}

// Runs after nearly every action, since any of them can alter what is allowed or the message to
// show; Change and Remove share one rule.
void CheatsWindow::update_controls() {
  const CheatsEnabling on = cheats_enabling(state_.model);
  EnableWindow(filter_value_, on.filter_value);
  EnableWindow(filter_, on.filter);
  EnableWindow(add_, on.add);
  EnableWindow(change_, on.change_remove);
  EnableWindow(remove_, on.change_remove);
  set_text(message_, state_.model.message);
}

INT_PTR CheatsWindow::notify(const NMHDR& header) {
  if (updating_ || header.code != LVN_ITEMCHANGED) return FALSE;
  if (header.idFrom != cheats_list_id && header.idFrom != cheats_candidates_id) return FALSE;
  // Valid only after the checks above: LVN_ITEMCHANGED carries an NMLISTVIEW, whose first member
  // is this header.
  const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
  // An item of -1 stands for all rows and would turn into a huge index when cast to size_t, so it
  // is left out along with changes that are not about state.
  if ((change.uChanged & LVIF_STATE) == 0 || change.iItem < 0) return TRUE;
  const auto row = static_cast<std::size_t>(change.iItem);
  if (header.idFrom == cheats_list_id) {
    // Moving the selection sends separate changes for the row that loses it and the row that gains
    // it, and ticking a box sends one as well; state_ tells them apart from the old and new bits,
    // and only a selection reloads the editor.
    if (state_.cheat_row_changed(row, change.uOldState, change.uNewState) == CheatRowChange::select) {
      write_editor();
      // The other list is rewritten, not the one that is notifying, so its highlight follows the
      // model.
      refresh_candidates();
    }
  } else if (state_.candidate_row_changed(row, change.uOldState, change.uNewState)) {
    // A chosen candidate works the other way round: it fills the editor and the cheat list is
    // redrawn with the model's current selection.
    write_editor();
    refresh_cheat_list();
  }
  update_controls();
  return TRUE;
}

void CheatsWindow::command(int id, int code) {
  switch (id) {
    case IDOK:
      // Enter filters only while the cursor is in the filter value field; elsewhere it changes
      // nothing in the model.
      if (GetFocus() == filter_value_) state_.filter(field_text(filter_value_));
      break;
    case IDCANCEL:
      state_.closed();
      DestroyWindow(dialog_);
      // Returns instead of breaking, because the controls that update_controls writes to no longer
      // exist.
      return;
    case cheats_bytes_id:
    case cheats_pairs_id:
      // The model stores the size as an index, 0 for bytes and 1 for pairs, the same meaning that
      // build reads back.
      if (code == BN_CLICKED) state_.model.value_size = id == cheats_pairs_id ? 1 : 0;
      break;
    case cheats_new_search_id: state_.new_search(); break;
    case cheats_filter_list_id:
      // By the time CBN_SELCHANGE arrives the combo box already reports the new item.
      if (code == CBN_SELCHANGE) state_.choose_filter(static_cast<int>(SendMessageW(filter_list_, CB_GETCURSEL, 0, 0)));
      break;
    case cheats_filter_id: state_.filter(field_text(filter_value_)); break;
    case cheats_mode_list_id:
      if (code == CBN_SELCHANGE) state_.choose_mode(static_cast<int>(SendMessageW(mode_list_, CB_GETCURSEL, 0, 0)));
      break;
    case cheats_add_id:
      // Both fields are read before write_editor replaces their text with what the model holds
      // after the addition.
      state_.add(field_text(name_), field_text(value_));
      refresh_cheat_list();
      write_editor();
      break;
    case cheats_change_id:
      state_.change(field_text(name_), field_text(value_));
      // The editor is not rewritten here, unlike after Add and Remove, so the typed texts stay in
      // the fields.
      refresh_cheat_list();
      break;
    case cheats_remove_id:
      state_.remove();
      refresh_cheat_list();
      // Removal can change the model's selection and editor texts, so the list and the fields are
      // both written again.
      write_editor();
      break;
    case cheats_filter_value_id:
    case cheats_candidates_id:
    case cheats_list_id:
    case cheats_name_id:
    case cheats_value_id: return;  // typing in the fields changes nothing until a button reads them
    default: break;
  }
  update_controls();
}

INT_PTR CALLBACK CheatsWindow::dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = dialog_owner<CheatsWindow>(dialog, message, lparam);
  // Until WM_INITDIALOG has tied the object to the dialog there is nobody to handle a message.
  if (self == nullptr) return FALSE;
  if (message == WM_INITDIALOG) {
    self->build(dialog);
    return TRUE;
  }
  switch (message) {
    case WM_NOTIFY: return self->notify(*reinterpret_cast<const NMHDR*>(lparam));
    case WM_COMMAND: self->command(LOWORD(wparam), HIWORD(wparam)); return TRUE;
    // Clearing the handle here covers every way the dialog can end, and refresh and show rely on
    // it to know whether the controls exist.
    case WM_DESTROY: self->dialog_ = nullptr; return FALSE;
    default: return FALSE;
  }
}

}  // namespace plena::frontend::win32
