/*
 * Runs the modal input dialog: Win32 controls on one side, an InputEditor on the other.
 * configure_inputs_dialog makes the editor and hands the dialog object to Windows as the init
 * parameter; build then creates the controls once. After that, proc passes commands and
 * notifications to the object, which changes the editor through the plan functions and refills the
 * controls that the change affects. The updating_ flag is up during a refill, so messages caused
 * by the refill are not taken for the user's choices. A result exists only once OK has been
 * accepted.
 */
#include "frontend/win32/input_config_dialog.hpp"

#include <commctrl.h>

#include <array>
#include <vector>

#include "frontend/win32/input_dialog_plan.hpp"
#include "frontend/win32/toolkit.hpp"

namespace plena::frontend {

namespace {

using namespace win32;

constexpr int categories_id = 100;
constexpr int port_id = 101;
constexpr int left_stick_id = 102;
constexpr int list_id = 103;
constexpr int change_id = 104;
constexpr int clear_id = 105;
constexpr int reset_id = 106;
// Indexed by slot, and also used as case labels in command, so both must stay distinct from the
// other ids handled there.
constexpr int machine_key_ids[2] = {108, 109};
constexpr int save_scope_id = 110;
constexpr int switch_mode_id = 111;
// Pointer row n uses id 112 + n, so row 3 is 115. Keep the range above this free for
// pointer_row_count ids.
constexpr int first_pointer_id = 112;
constexpr COLORREF warning_colour = RGB(192, 0, 0);

// Items are appended in order, so a combo position equals the index in the plan's list. An empty
// selection sends -1, which leaves the combo blank. The temporary wide string lives until
// SendMessageW returns, which is long enough.
void fill_combo(HWND combo, const std::vector<std::string>& items, std::optional<std::size_t> selected) {
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& item : items)
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(to_wide(item).c_str()));
  SendMessageW(combo, CB_SETCURSEL, selected ? static_cast<WPARAM>(*selected) : static_cast<WPARAM>(-1), 0);
}

// CB_GETCURSEL answers with a negative value when nothing is selected; it must not be cast to an
// index.
std::optional<std::size_t> combo_selection(HWND combo) {
  const LRESULT item = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (item < 0) return std::nullopt;
  return static_cast<std::size_t>(item);
}

void show(HWND control, bool on) { ShowWindow(control, on ? SW_SHOW : SW_HIDE); }

// Holds the editor by reference and the sampler by plain pointer, owning neither. Both, and this
// object itself, must outlive the modal loop, because the window works through this object's
// address.
class InputConfigDialog {
 public:
  InputConfigDialog(config::InputEditor& editor, const GamepadSampler* sampler) : editor_(editor), sampler_(sampler) {}

  static INT_PTR CALLBACK proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
  // Moves the result out, so call it once, after the dialog has closed.
  std::optional<config::InputEditorResult> take_result() { return std::move(result_); }

 private:
  void build(HWND dialog);
  void add_pointer_row(std::size_t row);
  void fill_categories();
  void show_category();
  void fill_rows();
  void show_machine_keys();
  void change_row();
  std::optional<std::size_t> selected_row() const;
  void command(int id, int code);
  INT_PTR notify(const NMHDR& header);

  config::InputEditor& editor_;
  const GamepadSampler* sampler_;
  // Filled by command on an accepted OK and nowhere else; it stays empty after Cancel.
  std::optional<config::InputEditorResult> result_;
  HWND dialog_ = nullptr;
  HWND categories_ = nullptr;
  HWND port_label_ = nullptr;
  HWND port_ = nullptr;
  HWND left_stick_ = nullptr;
  HWND switch_label_ = nullptr;
  HWND switch_mode_ = nullptr;
  HWND list_ = nullptr;
  HWND change_ = nullptr;
  HWND clear_ = nullptr;
  HWND reset_ = nullptr;
  // Labels and combos together, so the mouse page can be shown or hidden in one loop;
  // pointer_combos_ holds only the combos, indexed by row.
  std::vector<HWND> pointer_controls_;
  std::array<HWND, pointer_row_count> pointer_combos_{};
  HWND hint_ = nullptr;
  HWND ok_ = nullptr;
  HWND warning_ = nullptr;
  std::array<HWND, 2> machine_keys_{};
  // Everything that appears with the pad key rows: the two key combos, their labels, the plus sign
  // and the save scope combo.
  std::vector<HWND> machine_key_controls_;
  // Up while code rather than the user changes the controls. proc drops WM_COMMAND and notify
  // skips item changes while it is set.
  bool updating_ = false;
};

// Creates the controls of all categories at once, some in the same place, and leaves it to
// show_category to decide which are visible. dialog_ is set first because add_pointer_row uses it
// as the parent.
void InputConfigDialog::build(HWND dialog) {
  dialog_ = dialog;
  categories_ = create_control(dialog, L"ListBox", L"", LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, {7, 7, 100, 253},
                               categories_id, WS_EX_CLIENTEDGE);
  port_label_ = create_control(dialog, L"Static", ui_text_wide(UiText::input_connected_to), 0, {115, 9, 45, 10}, -1);
  switch_label_ = create_control(dialog, L"Static", ui_text_wide(UiText::input_switch_mode), 0, {115, 9, 82, 10}, -1);
  switch_mode_ = create_control(dialog, L"ComboBox", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                                {197, 7, 166, 100}, switch_mode_id);
  // The items are filled only here; show_category later refreshes just the selection.
  fill_combo(switch_mode_, focus_key_items(), focus_key_selection(editor_));
  // Left empty here, since show_category fills it for the device being shown.
  port_ =
      create_control(dialog, L"ComboBox", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, {160, 7, 203, 100}, port_id);
  left_stick_ = create_control(dialog, L"Button", ui_text_wide(UiText::input_left_stick_moves),
                               BS_AUTOCHECKBOX | WS_TABSTOP, {115, 24, 248, 10}, left_stick_id);
  const std::array<std::wstring, 3> titles = {ui_text_wide(UiText::input_button_column),
                                              ui_text_wide(UiText::input_control_column),
                                              ui_text_wide(UiText::input_machine_key_column)};
  const std::array<int, 3> widths = {55, 55, 55};
  // The first two headings are replaced by show_category to suit the category; the third stays and
  // is hidden by a zero width when unused.
  list_ = create_list_view(dialog, {115, 38, 248, 112}, list_id, titles, widths, 0, false);
  change_ = create_control(dialog, L"Button", ui_text_wide(UiText::input_change), BS_PUSHBUTTON | WS_TABSTOP,
                           {115, 155, 60, 14}, change_id);
  clear_ = create_control(dialog, L"Button", ui_text_wide(UiText::input_clear), BS_PUSHBUTTON | WS_TABSTOP,
                          {179, 155, 50, 14}, clear_id);
  reset_ = create_control(dialog, L"Button", ui_text_wide(UiText::input_reset_map), BS_PUSHBUTTON | WS_TABSTOP,
                          {233, 155, 130, 14}, reset_id);
  const std::vector<std::string> keys = machine_key_items(editor_.layout);
  machine_key_controls_.push_back(
      create_control(dialog, L"Static", ui_text_wide(UiText::input_machine_key), 0, {115, 177, 82, 10}, -1));
  machine_keys_[0] = create_control(dialog, L"ComboBox", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                                    {197, 175, 70, 100}, machine_key_ids[0]);
  machine_key_controls_.push_back(machine_keys_[0]);
  machine_key_controls_.push_back(create_control(dialog, L"Static", L"+", SS_CENTER, {269, 177, 10, 10}, -1));
  machine_keys_[1] = create_control(dialog, L"ComboBox", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                                    {279, 175, 70, 100}, machine_key_ids[1]);
  machine_key_controls_.push_back(machine_keys_[1]);
  // Both slots offer the same list and start at item 0, the "no key" entry, until
  // show_machine_keys selects the row's own keys.
  for (HWND combo : machine_keys_) fill_combo(combo, keys, 0);
  machine_key_controls_.push_back(
      create_control(dialog, L"Static", ui_text_wide(UiText::input_save_keys_for), 0, {115, 195, 82, 10}, -1));
  HWND scope =
      create_control(dialog, L"ComboBox", L"", CBS_DROPDOWNLIST | WS_TABSTOP, {197, 193, 110, 100}, save_scope_id);
  // The choices depend on whether a game profile is being edited, which selects between a list of
  // two scopes and a list of one.
  fill_combo(scope, save_scope_items(editor_.game_profile), save_scope_selection(editor_));
  machine_key_controls_.push_back(scope);
  for (std::size_t row = 0; row < pointer_row_count; ++row) add_pointer_row(row);
  hint_ = create_control(dialog, L"Static", L"", SS_NOPREFIX, {115, 213, 248, 47}, -1);
  warning_ = create_control(dialog, L"Static", L"", SS_NOPREFIX, {7, 264, 226, 18}, -1);
  ok_ = create_control(dialog, L"Button", ui_text_wide(UiText::chooser_ok), BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP,
                       {238, 264, 60, 14}, IDOK);
  create_control(dialog, L"Button", ui_text_wide(UiText::chooser_cancel), BS_PUSHBUTTON | WS_TABSTOP,
                 {303, 264, 60, 14}, IDCANCEL);
  fill_categories();
  show_category();
  SetFocus(categories_);
}

// Rows are 18 dialog units apart: row 2 has an offset of 36, so its label sits at y 45 and its
// combo at y 43.
void InputConfigDialog::add_pointer_row(std::size_t row) {
  const int offset = 18 * static_cast<int>(row);
  pointer_controls_.push_back(
      create_control(dialog_, L"Static", ui_text_wide(pointer_row_label(row)), 0, {115, 9 + offset, 100, 10}, -1));
  HWND combo = create_control(dialog_, L"ComboBox", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                              {215, 7 + offset, 148, 100}, first_pointer_id + static_cast<int>(row));
  fill_combo(combo, pointer_row_items(editor_, row), pointer_row_selection(editor_, row));
  pointer_combos_[row] = combo;
  pointer_controls_.push_back(combo);
}

// Rebuilds the list because the labels are made from the editor's current state. It leaves
// updating_ false whatever it was before, so don't call it from inside another guarded refill.
void InputConfigDialog::fill_categories() {
  updating_ = true;
  // Read before the reset, which drops the selection.
  const LRESULT remembered = SendMessageW(categories_, LB_GETCURSEL, 0, 0);
  SendMessageW(categories_, LB_RESETCONTENT, 0, 0);
  for (const std::string& label : input_category_labels(editor_)) {
    SendMessageW(categories_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(to_wide(label).c_str()));
  }
  // On the first fill the list has no selection, so the position comes from the editor instead.
  const WPARAM position = remembered >= 0 ? static_cast<WPARAM>(remembered) : input_category_position(editor_);
  SendMessageW(categories_, LB_SETCURSEL, position, 0);
  updating_ = false;
  set_text(warning_, editor_.port_conflict_text());
  // Port choices and resets both come through here, which keeps the warning and the OK button in
  // step with the ports. accept_inputs checks the same condition again.
  EnableWindow(ok_, editor_.keyboard_ports_distinct());
}

// Brings the right-hand side in line with the editor's current category: visibility and texts
// first, then the values of the controls that are now shown. Select the category in the editor
// before calling it.
void InputConfigDialog::show_category() {
  updating_ = true;
  const InputCategoryView view = plan_input_category(editor_);
  show(port_label_, view.port);
  show(port_, view.port);
  for (HWND control : pointer_controls_) show(control, view.pointer);
  for (HWND control : {list_, change_, clear_}) show(control, view.mapping_list);
  show(switch_label_, view.switch_mode);
  show(switch_mode_, view.switch_mode);
  SetWindowTextW(reset_, ui_text_wide(view.reset_text).c_str());
  SetWindowTextW(hint_, ui_text_wide(view.hint_text).c_str());
  for (int column = 0; column < 2; ++column) {
    // Kept in a named variable because pszText points into it and must stay valid until the
    // message returns.
    std::wstring header = ui_text_wide(view.headers[static_cast<std::size_t>(column)]);
    LVCOLUMNW title{};
    title.mask = LVCF_TEXT;
    title.pszText = header.data();
    SendMessageW(list_, LVM_SETCOLUMNW, column, reinterpret_cast<LPARAM>(&title));
  }
  show(left_stick_, view.left_stick);
  for (HWND control : machine_key_controls_) show(control, view.machine_keys);
  if (view.pointer) {
    for (std::size_t row = 0; row < pointer_row_count; ++row) {
      const auto item = pointer_row_selection(editor_, row);
      SendMessageW(pointer_combos_[row], CB_SETCURSEL, item ? static_cast<WPARAM>(*item) : static_cast<WPARAM>(-1), 0);
    }
    updating_ = false;
    // The mouse page has no list rows and no machine keys, so it stops before fill_rows. The flag
    // has to come down on this path too, or later commands would be ignored.
    return;
  }
  if (view.switch_mode) {
    const auto item = focus_key_selection(editor_);
    SendMessageW(switch_mode_, CB_SETCURSEL, item ? static_cast<WPARAM>(*item) : static_cast<WPARAM>(-1), 0);
  } else {
    // Item n is port n, so the stored port serves directly as the selection.
    fill_combo(port_, port_items(editor_), editor_.mappings[editor_.device].port);
    SendMessageW(left_stick_, BM_SETCHECK, editor_.mappings[editor_.device].stick ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  updating_ = false;
  fill_rows();
}

// Rebuilds the rows and puts the selection back where it was. The flag's old value is saved and
// restored, so this can run inside another guarded update.
void InputConfigDialog::fill_rows() {
  const bool was_updating = std::exchange(updating_, true);
  const std::size_t count = input_row_count(editor_);
  // Read before the rows go. After a category change the list still holds the old rows: with row
  // 12 selected and a new category of 6 rows, selected_row finds nothing and the selection falls
  // back to row 0.
  const std::size_t remembered = selected_row().value_or(0);
  SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
  for (std::size_t row = 0; row < count; ++row) {
    const std::array<std::string, 3> cells = input_row_cells(editor_, row);
    const std::array<std::wstring, 3> wide = {to_wide(cells[0]), to_wide(cells[1]), to_wide(cells[2])};
    set_list_row(list_, static_cast<int>(row), wide);
  }
  SendMessageW(list_, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE_USEHEADER);
  SendMessageW(list_, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE_USEHEADER);
  // As the last column, the machine key column takes the remaining width with this setting.
  if (editor_.has_pad_key_rows()) {
    SendMessageW(list_, LVM_SETCOLUMNWIDTH, 2, LVSCW_AUTOSIZE_USEHEADER);
  } else {
    // Without pad keys the third column is collapsed, and the first is narrowed where needed so
    // that the other two fit beside a vertical scroll bar.
    SendMessageW(list_, LVM_SETCOLUMNWIDTH, 2, 0);
    RECT client{};
    GetClientRect(list_, &client);
    const UINT dpi = GetDpiForWindow(list_);
    // GetDpiForWindow returns 0 on failure; 96 is the standard Windows DPI.
    const int scroll_bar = GetSystemMetricsForDpi(SM_CXVSCROLL, dpi != 0 ? dpi : 96);
    const auto first = static_cast<int>(SendMessageW(list_, LVM_GETCOLUMNWIDTH, 0, 0));
    const auto second = static_cast<int>(SendMessageW(list_, LVM_GETCOLUMNWIDTH, 1, 0));
    const int fitted = fitted_first_column(first, second, client.right, scroll_bar);
    if (fitted != first) SendMessageW(list_, LVM_SETCOLUMNWIDTH, 0, fitted);
  }
  // The check also keeps count - 1 from wrapping round when there are no rows.
  if (count > 0) {
    const auto row = static_cast<WPARAM>(std::min(remembered, count - 1));
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
    SendMessageW(list_, LVM_ENSUREVISIBLE, row, FALSE);
  }
  updating_ = was_updating;
  // Item changes were ignored during the refill, so the machine key combos must be brought up to
  // date here.
  show_machine_keys();
}

// Shows the selected row's two keys, and disables the combos when the plan says the row has none
// to edit.
void InputConfigDialog::show_machine_keys() {
  const bool was_updating = std::exchange(updating_, true);
  const MachineKeySelection selection = machine_key_selection(editor_, selected_row());
  for (std::size_t slot = 0; slot < machine_keys_.size(); ++slot) {
    SendMessageW(machine_keys_[slot], CB_SETCURSEL, selection.items[slot], 0);
    EnableWindow(machine_keys_[slot], selection.enabled);
  }
  updating_ = was_updating;
}

// Searching from -1 starts before the first item. The row is also checked against the editor's
// count, since the list may still hold the rows of the previous category.
std::optional<std::size_t> InputConfigDialog::selected_row() const {
  const LRESULT row = SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
  if (row < 0 || static_cast<std::size_t>(row) >= input_row_count(editor_)) return std::nullopt;
  return static_cast<std::size_t>(row);
}

// begin_capture marks the row in the editor and refuses when there is none. The capture box is
// modal, so the rows are refilled only after it has closed, and the focus goes back to the list.
void InputConfigDialog::change_row() {
  if (!begin_capture(editor_, selected_row())) return;
  run_key_capture(dialog_, editor_, sampler_);
  editor_.capturing = false;
  fill_rows();
  SetFocus(list_);
}

// Applies one user action to the editor, then refreshes whatever else shows the changed value.
// Notification codes other than the expected one, such as focus changes, are ignored.
void InputConfigDialog::command(int id, int code) {
  if (id == IDOK) {
    // A refusal leaves the dialog open with the edits intact.
    if (auto accepted = accept_inputs(editor_)) {
      result_ = std::move(accepted);
      EndDialog(dialog_, IDOK);
    }
    return;
  }
  // Esc and the title bar's close button arrive here as IDCANCEL too.
  if (id == IDCANCEL) {
    cancel_inputs(editor_);
    EndDialog(dialog_, IDCANCEL);
    return;
  }
  // These ids form a computed range, so they are tested before the switch: id 113 is row 1. The
  // combo already shows the choice, so nothing is redrawn.
  if (id >= first_pointer_id && id < first_pointer_id + static_cast<int>(pointer_row_count)) {
    const auto row = static_cast<std::size_t>(id - first_pointer_id);
    if (code == CBN_SELCHANGE) {
      if (const auto item = combo_selection(pointer_combos_[row])) choose_pointer_item(editor_, row, *item);
    }
    return;
  }
  switch (id) {
    case categories_id:
      if (code == LBN_SELCHANGE) {
        const LRESULT position = SendMessageW(categories_, LB_GETCURSEL, 0, 0);
        if (position >= 0) select_input_category(editor_, static_cast<std::size_t>(position));
        show_category();
      }
      break;
    case port_id:
      if (code == CBN_SELCHANGE) {
        if (const auto item = combo_selection(port_)) choose_port(editor_, *item);
        // The category labels, the conflict warning and the OK button all depend on the ports.
        fill_categories();
      }
      break;
    case left_stick_id:
      // An automatic check box has already toggled itself when BN_CLICKED arrives, so its state is
      // the new one.
      if (code == BN_CLICKED) set_left_stick(editor_, SendMessageW(left_stick_, BM_GETCHECK, 0, 0) == BST_CHECKED);
      break;
    case change_id:
      if (code == BN_CLICKED) change_row();
      break;
    case clear_id:
      if (code == BN_CLICKED) {
        if (const auto row = selected_row()) editor_.clear_row(*row);
        fill_rows();
      }
      break;
    case reset_id:
      if (code == BN_CLICKED) {
        reset_category(editor_);
        // A reset can change ports as well as rows, so both the category list and the page are
        // refreshed.
        fill_categories();
        show_category();
      }
      break;
    case machine_key_ids[0]:
    case machine_key_ids[1]:
      if (code == CBN_SELCHANGE) {
        const std::size_t slot = id == machine_key_ids[0] ? 0 : 1;
        if (const auto item = combo_selection(machine_keys_[slot]))
          choose_machine_key(editor_, selected_row(), slot, *item);
        // Refilling from the editor makes the row's text and both combos show what the editor
        // holds after the choice.
        fill_rows();
      }
      break;
    case save_scope_id:
      if (code == CBN_SELCHANGE) {
        if (const auto item = combo_selection(GetDlgItem(dialog_, save_scope_id))) choose_save_scope(editor_, *item);
      }
      break;
    case switch_mode_id:
      if (code == CBN_SELCHANGE) {
        if (const auto item = combo_selection(switch_mode_)) choose_focus_key(editor_, *item);
        // The rows show chords from the same bindings that the focus key choice changes.
        fill_rows();
      }
      break;
    default: break;
  }
}

// A double-click starts a capture as the Change button does, and does nothing when no row is
// selected. A selection moved by the user only needs the machine key combos refreshed.
INT_PTR InputConfigDialog::notify(const NMHDR& header) {
  if (header.idFrom != list_id) return FALSE;
  if (header.code == NM_DBLCLK) {
    change_row();
    return TRUE;
  }
  if (header.code == LVN_ITEMCHANGED && !updating_) {
    show_machine_keys();
    return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK InputConfigDialog::proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = dialog_owner<InputConfigDialog>(dialog, message, lparam);
  // Messages such as WM_SETFONT reach a dialog before WM_INITDIALOG, when there may be no object
  // to pass them to.
  if (self == nullptr) return FALSE;
  if (message == WM_INITDIALOG) {
    self->build(dialog);
    return FALSE;  // the category list has the focus
  }
  switch (message) {
    case WM_NOTIFY: return self->notify(*reinterpret_cast<const NMHDR*>(lparam));
    case WM_COMMAND:
      // Commands sent during a refill are swallowed but still reported as handled.
      if (!self->updating_) self->command(LOWORD(wparam), HIWORD(wparam));
      return TRUE;
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lparam) != self->warning_) return FALSE;
      SetTextColor(reinterpret_cast<HDC>(wparam), warning_colour);
      SetBkMode(reinterpret_cast<HDC>(wparam), TRANSPARENT);
      // A dialog procedure returns the brush itself for this message. It is a system brush, so
      // nobody here deletes it.
      return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
    default: return FALSE;
  }
}

}  // namespace

std::optional<config::InputEditorResult> configure_inputs_dialog(HWND owner, const config::JoystickMappings& mappings,
                                                                 const config::PointerSettings& pointer,
                                                                 const config::InputBindings& bindings,
                                                                 std::size_t port_count,
                                                                 const config::InputSettings& settings,
                                                                 const GamepadSampler* sampler) {
  // The editor, the dialog object and the template words are locals; that is enough because the
  // dialog call returns only when the dialog has ended. If the dialog cannot be created, the
  // result is empty, just as after Cancel.
  config::InputEditor editor(mappings, pointer, port_count, settings, bindings);
  InputConfigDialog state(editor, sampler);
  const DialogTemplate words =
      make_dialog_template(ui_text_wide(UiText::input_title), input_dialog_width, input_dialog_height);
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), owner,
                          InputConfigDialog::proc, reinterpret_cast<LPARAM>(&state));
  return state.take_result();
}

}  // namespace plena::frontend
