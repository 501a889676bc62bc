/*
 * Lets the user pick a machine and set its options in a modal dialog, and returns the choice, or
 * nothing after a cancel. Messages reach a static dialog procedure, which hands them to the dialog
 * object; that object changes a MachineChooserModel and then refreshes the controls that depend on
 * it. The tree selects the machine, the machine decides the tabs, and the shown tab decides the
 * option controls, so showing a machine also rebuilds its tabs and options. While the dialog fills
 * its own controls, updating_ holds back the notifications this causes.
 */
#include "frontend/win32/machine_chooser_dialog.hpp"

#include <commctrl.h>

#include <array>

#include "frontend/win32/chooser_dialog_plan.hpp"
#include "frontend/win32/toolkit.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {

namespace {

using namespace win32;

constexpr int search_id = 100;
constexpr int filter_id = 101;
constexpr int tree_id = 102;
constexpr int expand_id = 103;
constexpr int collapse_id = 104;
constexpr int tabs_id = 105;
// The radios take consecutive ids from here in the order of radio_scopes: 106, 107 and 108.
// command() subtracts this base to get back the index, so ids 109 and up must not be given to a
// radio unless the array grows too.
constexpr int first_scope_id = 106;
// The scope radios left to right: this game, this system, everything.
constexpr std::array<ConfigScope, 3> radio_scopes = {ConfigScope::game, ConfigScope::system, ConfigScope::global};
// Runs parallel to radio_scopes: the same index gives a radio its text and its scope.
constexpr std::array<UiText, 3> radio_texts = {UiText::chooser_scope_game, UiText::chooser_scope_system,
                                               UiText::chooser_scope_everything};

// The state behind one run of the dialog. It borrows the model, which must outlive it, and keeps
// the window handles that later messages need.
class MachineChooserDialog {
 public:
  explicit MachineChooserDialog(MachineChooserModel& model) : model_(model) {}

  static INT_PTR CALLBACK proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
  std::optional<MachineChoice> take_result() { return std::move(result_); }

 private:
  void build(HWND dialog);
  void fill_tree();
  void show_machine();
  void show_options();
  void update_apply_note();
  void add_option_controls(const OptionRowPlan& row);
  INT_PTR notify(const NMHDR& header);
  void command(int id, int code, HWND control);
  void range_moved(HWND trackbar);

  MachineChooserModel& model_;
  // Filled by OK alone; it stays empty after a cancel.
  std::optional<MachineChoice> result_;
  HWND dialog_ = nullptr;
  HWND search_ = nullptr;
  HWND filter_ = nullptr;
  HWND tree_ = nullptr;
  HWND name_ = nullptr;
  HWND info_ = nullptr;
  HWND bios_ = nullptr;
  HWND tabs_ = nullptr;
  HWND restart_note_ = nullptr;
  HWND confirm_ = nullptr;
  std::array<HWND, 3> radios_{};
  // The option category of each tab, at the same index as the tab, so the selected tab's number
  // finds its category.
  std::vector<std::uint32_t> tab_categories_;
  // The rows of the shown tab. command() and range_moved() look up a control's option here by its
  // id, so the rows must match the controls on screen.
  std::vector<OptionRowPlan> option_rows_;
  // The windows created for the shown tab, labels included, kept so that show_options() can
  // destroy them.
  std::vector<HWND> option_controls_;
  // True while the dialog changes its own controls. The tree and other controls notify for such
  // changes too, and handling them as user input would change the model or start a refresh inside
  // a refresh.
  bool updating_ = false;
  // The last use of Expand all or Collapse all, remembered because a search or filter change
  // builds the tree anew.
  bool expand_groups_ = true;
};

// Creates the fixed controls, then fills them from the model. The order of creation is also the
// order in which Tab visits them.
void MachineChooserDialog::build(HWND dialog) {
  dialog_ = dialog;
  search_ =
      create_control(dialog, L"Edit", L"", ES_AUTOHSCROLL | WS_TABSTOP, {7, 7, 130, 13}, search_id, WS_EX_CLIENTEDGE);
  const std::wstring cue = ui_text_wide(UiText::chooser_search);
  // The 1 keeps the cue text visible while the empty field has the focus.
  SendMessageW(search_, EM_SETCUEBANNER, 1, reinterpret_cast<LPARAM>(cue.c_str()));
  filter_ = create_control(dialog, L"Button", ui_text_wide(UiText::chooser_only_complete_bios),
                           BS_AUTOCHECKBOX | WS_TABSTOP, {7, 24, 130, 10}, filter_id);
  SendMessageW(filter_, BM_SETCHECK, model_.only_complete ? BST_CHECKED : BST_UNCHECKED, 0);
  tree_ = create_control(dialog, WC_TREEVIEWW, L"",
                         TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_TABSTOP,
                         {7, 38, 130, 187}, tree_id, WS_EX_CLIENTEDGE);
  create_control(dialog, L"Button", ui_text_wide(UiText::chooser_expand_all), BS_PUSHBUTTON | WS_TABSTOP,
                 {7, 229, 63, 14}, expand_id);
  create_control(dialog, L"Button", ui_text_wide(UiText::chooser_collapse_all), BS_PUSHBUTTON | WS_TABSTOP,
                 {74, 229, 63, 14}, collapse_id);
  name_ = create_control(dialog, L"Static", L"", SS_NOPREFIX, {145, 7, 248, 10}, -1);
  info_ = create_control(dialog, L"Static", L"", SS_NOPREFIX, {145, 19, 248, 10}, -1);
  bios_ = create_control(dialog, L"Static", L"", SS_NOPREFIX, {145, 31, 248, 20}, -1);
  tabs_ = create_control(dialog, WC_TABCONTROLW, L"", WS_CLIPSIBLINGS | WS_TABSTOP, {145, 57, 248, 138}, tabs_id);
  // At startup a note takes the place of the scope radios, whose handles then stay null.
  if (model_.startup) {
    create_control(dialog, L"Static", ui_text_wide(UiText::chooser_default_note), 0, {145, 203, 248, 10}, -1);
  } else {
    create_control(dialog, L"Static", ui_text_wide(UiText::chooser_apply_to), 0, {145, 203, 52, 10}, -1);
    for (std::size_t r = 0; r < radios_.size(); ++r) {
      // WS_GROUP on the first radio opens the group in which the automatic radio buttons clear
      // each other; the same style on the confirm button below ends it.
      const DWORD first = r == 0 ? WS_GROUP | WS_TABSTOP : 0;
      radios_[r] = create_control(dialog, L"Button", ui_text_wide(radio_texts[r]), BS_AUTORADIOBUTTON | first,
                                  {199 + 64 * static_cast<int>(r), 202, 64, 10}, first_scope_id + static_cast<int>(r));
      SendMessageW(radios_[r], BM_SETCHECK, model_.scope == radio_scopes[r] ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    EnableWindow(radios_[0], model_.has_game);
  }
  restart_note_ = create_control(dialog, L"Static", L"", 0, {145, 216, 248, 10}, -1);
  confirm_ = create_control(dialog, L"Button", ui_text_wide(UiText::chooser_ok),
                            BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, {223, 229, 115, 14}, IDOK);
  create_control(dialog, L"Button", ui_text_wide(UiText::chooser_cancel), BS_PUSHBUTTON | WS_TABSTOP,
                 {343, 229, 50, 14}, IDCANCEL);
  fill_tree();
  // Called explicitly because the selection made by fill_tree() is not reported while updating_ is
  // set.
  show_machine();
  SetFocus(tree_);
}

// Rebuilds the whole tree for the current search and filter. The machine selected in the model
// does not change here: when the filter hides it, no item is selected and the details on the right
// stay as they are.
void MachineChooserDialog::fill_tree() {
  updating_ = true;
  // Drawing is off during the rebuild so that the tree does not flicker; it is turned on again
  // below, followed by a full repaint.
  SendMessageW(tree_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  HTREEITEM selected = nullptr;
  for (const ChooserTreeGroup& group : plan_chooser_tree(model_)) {
    std::wstring name = to_wide(group.name);
    TVINSERTSTRUCTW insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
    insert.item.pszText = name.data();
    // A group carries 0 where a machine carries its own data; notify() passes either value to
    // select_tree_item().
    insert.item.lParam = 0;
    insert.item.stateMask = TVIS_EXPANDED;
    insert.item.state = expand_groups_ ? TVIS_EXPANDED : 0;
    const auto parent =
        reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    for (const ChooserTreeItem& item : group.items) {
      std::wstring text = to_wide(item.text);
      TVINSERTSTRUCTW child{};
      child.hParent = parent;
      child.hInsertAfter = TVI_LAST;
      child.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
      child.item.pszText = text.data();
      child.item.lParam = static_cast<LPARAM>(item.data);
      child.item.stateMask = TVIS_BOLD;
      child.item.state = item.bold ? TVIS_BOLD : 0;
      const auto made =
          reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&child)));
      if (item.entry == model_.selected) selected = made;
    }
  }
  if (selected != nullptr) {
    // Done after the groups are filled. Selecting an item opens its group even when the groups
    // were inserted collapsed.
    SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(selected));
    SendMessageW(tree_, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(selected));
  }
  SendMessageW(tree_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(tree_, nullptr, TRUE);
  updating_ = false;
}

// Shows the texts of the model's selected machine and rebuilds its tabs, starting at the first
// one. The selection must be a valid index, as at() throws otherwise.
void MachineChooserDialog::show_machine() {
  set_text(name_, model_.column_text());
  set_text(info_, model_.info_text());
  std::string lines;
  for (const std::string& line : model_.bios_lines()) lines += line + "\n";
  set_text(bios_, lines);

  updating_ = true;
  SendMessageW(tabs_, TCM_DELETEALLITEMS, 0, 0);
  tab_categories_ = chooser_tab_categories(*model_.entries.at(model_.selected).definition);
  for (std::size_t t = 0; t < tab_categories_.size(); ++t) {
    std::wstring text = ui_text_wide(chooser_tab_text(tab_categories_[t]));
    TCITEMW tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = text.data();
    SendMessageW(tabs_, TCM_INSERTITEMW, t, reinterpret_cast<LPARAM>(&tab));
  }
  // Setting the tab from code sends no TCN_SELCHANGE, so show_options() is called below. For a
  // machine without tabs there is no current tab, and that call just removes the old controls.
  SendMessageW(tabs_, TCM_SETCURSEL, 0, 0);
  updating_ = false;
  show_options();
}

// Creates the controls of one option and shows its current value. The control that holds the value
// gets the row's id, by which its notifications are matched to the option; labels get -1.
void MachineChooserDialog::add_option_controls(const OptionRowPlan& row) {
  const MachineOption& option = *row.option;
  const nlohmann::json& value = current_option_value(model_, option);
  const std::wstring label = to_wide(translated_label(option.label));
  // The offset of 2 centres a label 10 units high beside a control of 14: for a row at 70 the
  // label spans 72 to 82 and the trackbar 70 to 84.
  const DialogRect label_rect{155, row.y + 2, 90, 10};
  switch (option.type) {
    case OptionType::choice: {
      option_controls_.push_back(create_control(dialog_, L"Static", label + L":", 0, label_rect, -1));
      // The height of 100 includes the opened list, not just the closed box.
      HWND combo = create_control(dialog_, L"ComboBox", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                                  {250, row.y, 135, 100}, row.id);
      for (const OptionValue& choice : option.values) {
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(to_wide(translated_label(choice.label)).c_str()));
      }
      const auto selected = choice_value_index(option, value);
      // An index of -1 leaves the box blank when the current value is not among the choices.
      SendMessageW(combo, CB_SETCURSEL, selected ? static_cast<WPARAM>(*selected) : static_cast<WPARAM>(-1), 0);
      option_controls_.push_back(combo);
      break;
    }
    case OptionType::toggle: {
      HWND check =
          create_control(dialog_, L"Button", label, BS_AUTOCHECKBOX | WS_TABSTOP, {155, row.y + 2, 230, 10}, row.id);
      // Anything but a JSON true, such as the number 1 or a string, shows as unchecked.
      SendMessageW(check, BM_SETCHECK, value == nlohmann::json(true) ? BST_CHECKED : BST_UNCHECKED, 0);
      option_controls_.push_back(check);
      break;
    }
    case OptionType::range: {
      option_controls_.push_back(create_control(dialog_, L"Static", label + L":", 0, label_rect, -1));
      HWND bar = create_control(dialog_, TRACKBAR_CLASSW, L"", TBS_NOTICKS | WS_TABSTOP, {250, row.y, 135, 14}, row.id);
      // The trackbar knows only whole steps from 0 to trackbar_steps; range_position() maps the
      // option's value to a step and range_value() maps it back.
      SendMessageW(bar, TBM_SETRANGE, FALSE, MAKELPARAM(0, trackbar_steps));
      SendMessageW(bar, TBM_SETPOS, TRUE, range_position(option, value));
      option_controls_.push_back(bar);
      break;
    }
  }
}

// Replaces the option controls by those of the selected tab. The old windows are destroyed before
// their handles are dropped, and the rows are cleared with them, so that no id finds an option of
// the previous tab.
void MachineChooserDialog::show_options() {
  for (HWND control : option_controls_) DestroyWindow(control);
  option_controls_.clear();
  option_rows_.clear();
  const LRESULT tab = SendMessageW(tabs_, TCM_GETCURSEL, 0, 0);
  if (tab >= 0 && static_cast<std::size_t>(tab) < tab_categories_.size()) {
    updating_ = true;
    option_rows_ = plan_option_rows(*model_.entries.at(model_.selected).definition, tab_categories_[tab]);
    for (const OptionRowPlan& row : option_rows_) add_option_controls(row);
    // The editors are the dialog's children, not the tab control's: it must lie beneath them.
    SetWindowPos(tabs_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    updating_ = false;
  }
  update_apply_note();
}

// Derives the restart note and the confirm button's text from the model, so it must run after the
// model has changed.
void MachineChooserDialog::update_apply_note() {
  const auto note = chooser_restart_note(model_);
  SetWindowTextW(restart_note_, note ? ui_text_wide(*note).c_str() : L"");
  SetWindowTextW(confirm_, ui_text_wide(chooser_confirm_text(model_)).c_str());
}

INT_PTR MachineChooserDialog::notify(const NMHDR& header) {
  // Covers the selection changes that deleting, inserting and selecting tree items cause during a
  // refill.
  if (updating_) return FALSE;
  if (header.idFrom == tree_id && header.code == TVN_SELCHANGEDW) {
    const auto& change = reinterpret_cast<const NMTREEVIEWW&>(header);
    // The details are rebuilt only when the model accepts the item as a new selection.
    if (select_tree_item(model_, static_cast<std::uint64_t>(change.itemNew.lParam))) show_machine();
    return TRUE;
  }
  if (header.idFrom == tabs_id && header.code == TCN_SELCHANGE) {
    show_options();
    return TRUE;
  }
  return FALSE;
}

void MachineChooserDialog::command(int id, int code, HWND control) {
  switch (id) {
    case IDOK:
      // The choice is taken from the model before the dialog ends; the caller collects it through
      // take_result().
      result_ = model_.take_choice();
      EndDialog(dialog_, IDOK);
      return;
    case IDCANCEL:
      model_.open = false;
      EndDialog(dialog_, IDCANCEL);
      return;
    case search_id:
      if (code == EN_CHANGE) {
        // Runs for each edit of the text, so the tree narrows while the user types.
        model_.search = to_utf8(get_text(search_));
        fill_tree();
      }
      return;
    case filter_id:
      if (code == BN_CLICKED) {
        // The automatic check box has already switched when the click arrives, so its state is
        // read rather than inverted.
        model_.only_complete = SendMessageW(filter_, BM_GETCHECK, 0, 0) == BST_CHECKED;
        fill_tree();
      }
      return;
    case expand_id:
    case collapse_id:
      if (code == BN_CLICKED) {
        expand_groups_ = id == expand_id;
        // Walks the root item and its siblings, which are the groups; machines are children and
        // are not visited.
        for (auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_ROOT, 0));
             item != nullptr; item = reinterpret_cast<HTREEITEM>(
                                  SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
          SendMessageW(tree_, TVM_EXPAND, expand_groups_ ? TVE_EXPAND : TVE_COLLAPSE, reinterpret_cast<LPARAM>(item));
        }
      }
      return;
    default: break;
  }
  if (id >= first_scope_id && id < first_scope_id + static_cast<int>(radio_scopes.size())) {
    if (code == BN_CLICKED) choose_scope(model_, radio_scopes[static_cast<std::size_t>(id - first_scope_id)]);
    return;
  }
  // Null for an id that is not in the shown rows. The notification code is compared as well,
  // because a combo box also reports events such as opening its list.
  if (const MachineOption* option = option_of_control(option_rows_, id)) {
    if (option->type == OptionType::choice && code == CBN_SELCHANGE) {
      const LRESULT item = SendMessageW(control, CB_GETCURSEL, 0, 0);
      if (item >= 0 && static_cast<std::size_t>(item) < option->values.size()) {
        // Stores the id of the chosen value, not its translated label, so the setting does not
        // depend on the language.
        model_.set_option_value(*option, nlohmann::json(option->values[static_cast<std::size_t>(item)].id));
      }
    } else if (option->type == OptionType::toggle && code == BN_CLICKED) {
      model_.set_option_value(*option, nlohmann::json(SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED));
    }
  }
  if (id >= first_option_control_id) update_apply_note();
}

// A trackbar reports through WM_HSCROLL instead of WM_COMMAND, so it has its own path. The
// position is asked from the control, which works alike for dragging, clicks and keys.
void MachineChooserDialog::range_moved(HWND trackbar) {
  const MachineOption* option = option_of_control(option_rows_, GetDlgCtrlID(trackbar));
  if (option == nullptr || option->type != OptionType::range) return;
  const auto position = static_cast<int>(SendMessageW(trackbar, TBM_GETPOS, 0, 0));
  model_.set_option_value(*option, range_value(*option, position));
  update_apply_note();
}

INT_PTR CALLBACK MachineChooserDialog::proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = dialog_owner<MachineChooserDialog>(dialog, message, lparam);
  if (self == nullptr) return FALSE;
  if (message == WM_INITDIALOG) {
    self->build(dialog);
    return FALSE;  // the tree has the focus
  }
  switch (message) {
    case WM_NOTIFY: return self->notify(*reinterpret_cast<const NMHDR*>(lparam));
    case WM_COMMAND:
      // Marked as handled but not acted on: these come from the dialog filling its own controls.
      if (self->updating_) return TRUE;
      self->command(LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam));
      return TRUE;
    case WM_HSCROLL:
      // A zero lparam means a window's own scroll bar rather than a trackbar control.
      if (self->updating_ || lparam == 0) return FALSE;
      self->range_moved(reinterpret_cast<HWND>(lparam));
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

std::optional<MachineChoice> choose_machine_dialog(HWND owner, std::vector<MachineChooserEntry> entries,
                                                   std::string_view preselected, bool has_game, bool first_choice) {
  MachineChooserModel model;
  model.set_entries(std::move(entries), preselected, has_game, first_choice);
  // When the model did not open there is nothing to ask, and the caller gets no choice without a
  // dialog appearing.
  if (!model.open) return std::nullopt;
  // The model and the dialog state live on this stack frame and are used by pointer and reference,
  // which holds because the modal call returns only after the dialog has closed.
  MachineChooserDialog state(model);
  const DialogTemplate words =
      make_dialog_template(ui_text_wide(chooser_title_text(first_choice)), chooser_width, chooser_height);
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), owner,
                          MachineChooserDialog::proc, reinterpret_cast<LPARAM>(&state));
  return state.take_result();
}

}  // namespace plena::frontend
