/*
 * Builds the BASIC program dialog and carries events between its controls and state_, which holds
 * the options, the requests and the issue rows last written. A click or typed number goes through
 * command into state_, and refresh then copies the model back to the controls. File and status
 * changes from outside take the same way back, and are kept in the model while no dialog exists.
 * dialog_ is non-null only while the dialog lives, and the control handles may be used only then.
 */
#include "frontend/win32/basic_program_window.hpp"

#include <commctrl.h>

#include "frontend/win32/toolkit.hpp"

namespace plena::frontend::win32 {

namespace {

// Plain radio buttons: the three pairs share one group, and checking an automatic one can
// clear the other pairs' marks (Wine does it on BM_SETCHECK too), so the model alone says
// which are checked and refresh shows it.
constexpr DWORD radio_style = BS_RADIOBUTTON | WS_TABSTOP;
// An automatic box flips its own mark before it reports the click, which is why command can read
// the new state from it.
constexpr DWORD box_style = BS_AUTOCHECKBOX | WS_TABSTOP;
// ES_NUMBER stops other characters from being typed but not from being pasted, so the text still
// has to pass parse_line_number.
constexpr DWORD number_style = WS_BORDER | ES_NUMBER | WS_TABSTOP;

// BM_SETCHECK sends no BN_CLICKED, so refresh can set marks without coming back into command.
void check(HWND button, bool on) { SendMessageW(button, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }

// Writes both marks each time, so a mark that Windows cleared or left behind is put right; a
// choice other than 0 or 1 leaves both empty.
void check_pair(const std::array<HWND, 2>& pair, std::uint8_t choice) {
  check(pair[0], choice == 0);
  check(pair[1], choice == 1);
}

}  // namespace

BasicProgramWindow::~BasicProgramWindow() {
  // DestroyWindow delivers WM_DESTROY before it returns, so dialog_proc still finds a living
  // object here.
  if (dialog_ != nullptr && IsWindow(dialog_)) DestroyWindow(dialog_);
  dialog_ = nullptr;
}

void BasicProgramWindow::show(HWND owner) {
  if (dialog_ != nullptr) {
    SetForegroundWindow(dialog_);
    return;
  }
  // Must come before the dialog is made: build runs during creation, and its refresh fills the
  // new, empty issue list only if the remembered rows have been cleared.
  state_.opened();
  const DialogTemplate words = make_dialog_template(ui_text_wide(UiText::basic_title), 340, 300);
  HWND made = open_modeless_dialog(words, owner, dialog_proc, this);
  // build may already have stored a handle, so it is cleared, and closed() undoes opened() and
  // leaves a closed request for the next take().
  if (made == nullptr) {
    dialog_ = nullptr;
    state_.closed();
    return;
  }
  dialog_ = made;
}

void BasicProgramWindow::set_file(std::string path) {
  state_.model.file_path = std::move(path);
  if (dialog_ != nullptr) refresh();
}

void BasicProgramWindow::update(BasicProgramStatus status) {
  // The status is stored first, whether or not a dialog exists; with the operands swapped, updates
  // that arrive while the window is closed would be lost.
  if (state_.update(std::move(status)) && dialog_ != nullptr) refresh();
}

void BasicProgramWindow::build(HWND dialog) {
  // Set here because show gets the handle only after creation returns, while the refresh at the
  // end of build does nothing with a null dialog_.
  dialog_ = dialog;
  create_control(dialog, L"Static", ui_text_wide(UiText::basic_file), SS_LEFT, {7, 9, 40, 10}, -1);
  file_ = create_control(dialog, L"Static", L"", SS_NOPREFIX | SS_PATHELLIPSIS, {47, 9, 222, 10}, -1);
  create_control(dialog, L"Button", ui_text_wide(UiText::basic_browse), BS_PUSHBUTTON | WS_TABSTOP, {273, 7, 60, 14},
                 basic_browse_id);
  methods_[0] = create_control(dialog, L"Button", ui_text_wide(UiText::basic_mode_type), radio_style, {7, 25, 326, 10},
                               basic_method_type_id);
  methods_[1] = create_control(dialog, L"Button", ui_text_wide(UiText::basic_mode_load), radio_style, {7, 37, 326, 10},
                               basic_method_memory_id);
  numbering_ = create_control(dialog, L"Button", ui_text_wide(UiText::basic_number_lines_from), box_style,
                              {7, 51, 170, 10}, basic_numbering_id);
  // The two number fields get their text here and when they lose the focus; refresh leaves it
  // alone, so a status update cannot overwrite a half-typed number.
  start_ = create_control(dialog, L"Edit", to_wide(state_.field_text(basic_start_id)), number_style, {179, 49, 32, 13},
                          basic_start_id);
  create_control(dialog, L"Static", ui_text_wide(UiText::basic_number_step), SS_LEFT, {215, 51, 24, 10}, -1);
  step_ = create_control(dialog, L"Edit", to_wide(state_.field_text(basic_step_id)), number_style, {239, 49, 32, 13},
                         basic_step_id);
  new_ = create_control(dialog, L"Button", ui_text_wide(UiText::basic_new_first), box_style, {7, 65, 326, 10},
                        basic_new_id);
  run_ = create_control(dialog, L"Button", ui_text_wide(UiText::basic_run_when_done), box_style, {7, 77, 326, 10},
                        basic_run_id);
  fast_ = create_control(dialog, L"Button", ui_text_wide(UiText::basic_type_fast), box_style, {7, 89, 326, 10},
                         basic_fast_id);
  create_control(dialog, L"Static", ui_text_wide(UiText::basic_missing_character), SS_LEFT, {7, 103, 160, 10}, -1);
  unknown_[0] = create_control(dialog, L"Button", ui_text_wide(UiText::basic_skip_and_warn), radio_style,
                               {167, 103, 90, 10}, basic_unknown_skip_id);
  unknown_[1] = create_control(dialog, L"Button", ui_text_wide(UiText::basic_stop), radio_style, {257, 103, 76, 10},
                               basic_unknown_stop_id);
  create_control(dialog, L"Static", ui_text_wide(UiText::basic_rejected_line), SS_LEFT, {7, 115, 160, 10}, -1);
  syntax_[0] = create_control(dialog, L"Button", ui_text_wide(UiText::basic_delete_and_go_on), radio_style,
                              {167, 115, 90, 10}, basic_syntax_skip_id);
  syntax_[1] = create_control(dialog, L"Button", ui_text_wide(UiText::basic_stop), radio_style, {257, 115, 76, 10},
                              basic_syntax_stop_id);
  create_control(dialog, L"Static", ui_text_wide(UiText::basic_hint), SS_LEFT, {7, 129, 326, 20}, -1);
  status_ = create_control(dialog, L"Static", L"", SS_NOPREFIX, {7, 151, 326, 10}, -1);
  const std::array<std::wstring, 1> titles = {L""};
  const std::array<int, 1> widths = {326};
  issues_ = create_list_view(dialog, {7, 163, 326, 72}, basic_issues_id, titles, widths, 0, true);
  // On the last column this width means the rest of the list, so the single untitled column fills
  // it.
  SendMessageW(issues_, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE_USEHEADER);
  load_ = create_control(dialog, L"Button", ui_text_wide(UiText::basic_load), BS_DEFPUSHBUTTON | WS_TABSTOP,
                         {7, 279, 70, 14}, basic_load_id);
  stop_ = create_control(dialog, L"Button", ui_text_wide(UiText::stop_typing), BS_PUSHBUTTON | WS_TABSTOP,
                         {81, 279, 70, 14}, basic_stop_id);
  create_control(dialog, L"Button", ui_text_wide(UiText::close), BS_PUSHBUTTON | WS_TABSTOP, {278, 279, 55, 14},
                 IDCANCEL);
  // Comes last because refresh writes to nearly every handle stored above.
  refresh();
}

void BasicProgramWindow::refresh() {
  if (dialog_ == nullptr) return;
  const BasicProgramModel& model = state_.model;
  const BasicEnabling on = basic_enabling(model);
  set_text(file_, model.file_label());
  check_pair(methods_, model.method);
  check(numbering_, model.numbering);
  check(new_, model.clear_first);
  check(run_, model.run_after);
  check(fast_, model.fast);
  EnableWindow(fast_, on.fast);
  EnableWindow(start_, on.numbering_fields);
  EnableWindow(step_, on.numbering_fields);
  check_pair(unknown_, model.on_unknown_char);
  check_pair(syntax_, model.on_syntax_error);
  for (HWND radio : syntax_) EnableWindow(radio, on.syntax_choice);
  set_text(status_, model.status_text());
  EnableWindow(load_, on.load);
  EnableWindow(stop_, on.stop);
  refresh_issues();
}

void BasicProgramWindow::refresh_issues() {
  const auto rows = state_.issue_rows_to_write();
  // No value means the list already shows these rows; an empty vector is different and clears the
  // list.
  if (!rows) return;
  for (std::size_t i = 0; i < rows->size(); ++i) {
    const std::array<std::wstring, 1> cells = {to_wide((*rows)[i])};
    set_list_row(issues_, static_cast<int>(i), cells);
  }
  // Rows are overwritten in place and only the surplus goes: from five issues to two, rows 0 and 1
  // are rewritten and the rest deleted from index 2.
  delete_list_rows_from(issues_, rows->size());
  SendMessageW(issues_, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE_USEHEADER);
}

void BasicProgramWindow::command(int id, int code) {
  // The dialog manager can report Enter as IDOK, so it is handled like a click on Load.
  if (id == IDOK || id == basic_load_id) {
    state_.load();
  } else if (id == IDCANCEL) {
    state_.closed();
    // WM_DESTROY arrives inside this call and clears dialog_, so nothing after it may touch a
    // control.
    DestroyWindow(dialog_);
  } else if (id == basic_start_id || id == basic_step_id) {
    HWND field = id == basic_start_id ? start_ : step_;
    // The model follows each keystroke while the field keeps the user's text: 12000 is stored as
    // 9999, and the field shows 9999 only once it loses the focus. That rewrite raises EN_CHANGE
    // again, which parses to the same number.
    if (code == EN_CHANGE) state_.typed(id, to_utf8(get_text(field)));
    if (code == EN_KILLFOCUS) set_text(field, state_.field_text(id));
  } else if (code == BN_CLICKED) {
    HWND button = GetDlgItem(dialog_, id);
    state_.clicked(id, button != nullptr && SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED);
    // The plain radio buttons do not mark themselves, so a click on one becomes visible only
    // through this refresh.
    refresh();
  }
}

INT_PTR CALLBACK BasicProgramWindow::dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = dialog_owner<BasicProgramWindow>(dialog, message, lparam);
  // Messages sent before WM_INITDIALOG have no object to go to yet and are left to the default
  // handling.
  if (self == nullptr) return FALSE;
  if (message == WM_INITDIALOG) {
    self->build(dialog);
    return TRUE;
  }
  switch (message) {
    case WM_COMMAND: self->command(LOWORD(wparam), HIWORD(wparam)); return TRUE;
    // Reached however the dialog ends, also when Windows destroys it along with its owner, so a
    // later show opens a new one.
    case WM_DESTROY: self->dialog_ = nullptr; return FALSE;
    default: return FALSE;
  }
}

}  // namespace plena::frontend::win32
