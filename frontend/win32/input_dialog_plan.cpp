/*
 * Translates between an InputEditor and the positions the input dialog works with: categories,
 * list rows and combo items. The editor holds the state; the functions here read it to plan what
 * is shown, or change it for a chosen position. Item lists, their selection functions and their
 * choose functions share one order, so a change to one must be made in the others. The choose
 * functions that take a combo position ignore one outside their list, and a stored value that is
 * not on offer is shown as no selection.
 */
#include "frontend/win32/input_dialog_plan.hpp"

#include <algorithm>

#include "config/hotkey_text.hpp"
#include "config/input_text.hpp"
#include "defs/ui_language.hpp"
#include "ui/input_window_texts.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend::win32 {

namespace {
constexpr std::size_t control_rows = 6;
constexpr std::size_t pad_key_rows = 8;
// Must equal control_rows: rows 0 to 5 are controls, and pad key rows follow directly as 6 to 13.
constexpr std::size_t first_pad_key_row = 6;

// The order fixes the row numbers used by the switches in pointer_row_items, pointer_row_selection
// and choose_pointer_item.
constexpr std::array<UiText, pointer_row_count> pointer_labels = {
    UiText::input_pc_mouse_on, UiText::input_mouse_sensitivity, UiText::input_gamepad_stick,
    UiText::input_stick_sensitivity};

bool device_shown(const config::InputEditor& editor) { return !editor.hotkeys_page && !editor.pointer_page; }

// Gamepads come after the keyboard sets in the device numbering, so device - keyboard_set_count is
// the gamepad's own index.
bool gamepad_shown(const config::InputEditor& editor) {
  return device_shown(editor) && editor.device >= config::keyboard_set_count &&
         editor.device < config::host_input_device_count;
}

std::vector<std::string> sensitivity_items() {
  std::vector<std::string> items;
  for (const std::uint16_t value : config::pointer_sensitivity_choices)
    items.push_back(format_text(ui_text(UiText::input_percent), value));
  return items;
}

// A value that is not among the choices gives no position; the setting keeps it until the user
// picks an item.
std::optional<std::size_t> sensitivity_position(std::uint16_t value) {
  const auto at =
      std::find(config::pointer_sensitivity_choices.begin(), config::pointer_sensitivity_choices.end(), value);
  if (at == config::pointer_sensitivity_choices.end()) return std::nullopt;
  return static_cast<std::size_t>(at - config::pointer_sensitivity_choices.begin());
}
}  // namespace

// The devices come first, then the mouse page, then the program keys; mouse_category and
// program_keys_category must match these positions.
std::vector<std::string> input_category_labels(const config::InputEditor& editor) {
  std::vector<std::string> labels;
  for (std::uint8_t device = 0; device < config::host_input_device_count; ++device) {
    labels.push_back(input_port_label(editor, device));
  }
  labels.emplace_back(ui_text(UiText::input_tab_mouse_and_stick));
  labels.emplace_back(ui_text(UiText::input_tab_program_keys));
  return labels;
}

// The program keys page wins if both page flags are set, as it does in plan_input_category and
// input_row_count.
std::size_t input_category_position(const config::InputEditor& editor) noexcept {
  if (editor.hotkeys_page) return program_keys_category;
  if (editor.pointer_page) return mouse_category;
  return editor.device;
}

void select_input_category(config::InputEditor& editor, std::size_t position) {
  if (position >= input_category_count) return;
  editor.pointer_page = position == mouse_category;
  editor.hotkeys_page = position == program_keys_category;
  // The two other pages leave the device as it was. Any capture ends, since its row belonged to
  // the category being left.
  if (position < config::host_input_device_count) editor.device = static_cast<std::uint8_t>(position);
  editor.capturing = false;
}

InputCategoryView plan_input_category(const config::InputEditor& editor) {
  InputCategoryView view;
  const bool program_keys = editor.hotkeys_page;
  const bool mouse = !program_keys && editor.pointer_page;
  const bool device = !program_keys && !mouse;
  view.port = device;
  view.pointer = mouse;
  // Program keys use the mapping list as well; only the mouse page goes without it.
  view.mapping_list = !mouse;
  view.switch_mode = program_keys;
  view.left_stick = gamepad_shown(editor);
  view.machine_keys = editor.has_pad_key_rows();
  view.reset_text = program_keys ? UiText::input_reset_keys : UiText::input_reset_map;
  if (program_keys) {
    view.hint_text = UiText::input_hint_program_keys;
  } else if (mouse) {
    view.hint_text = UiText::input_hint_pointer;
  } else {
    view.hint_text = view.machine_keys ? UiText::input_hint_pad_keys : UiText::input_hint_device;
  }
  view.headers = program_keys ? std::array<UiText, 2>{UiText::input_action_column, UiText::input_key_column}
                              : std::array<UiText, 2>{UiText::input_button_column, UiText::input_control_column};
  return view;
}

// A device has 6 rows, or 14 when it has pad keys.
std::size_t input_row_count(const config::InputEditor& editor) {
  if (editor.hotkeys_page) return config::hotkey_action_count;
  if (editor.pointer_page) return 0;
  return editor.has_pad_key_rows() ? control_rows + pad_key_rows : control_rows;
}

// Gives the action or button, its control and, for pad key rows alone, the machine keys. Cells
// without a value stay empty, as do all three for a row past the end.
std::array<std::string, 3> input_row_cells(const config::InputEditor& editor, std::size_t row) {
  std::array<std::string, 3> cells;
  if (row >= input_row_count(editor)) return cells;
  cells[0] = editor.row_label(row);
  if (editor.hotkeys_page) {
    cells[1] = config::chord_text(editor.bindings.chords[row]);
  } else if (row < control_rows) {
    cells[1] = config::binding_text(editor.mappings[editor.device].controls()[row]);
  } else {
    // Row 8 of the first gamepad is entry 2 of set 0. The layout is dereferenced below, so an
    // editor that reports pad key rows must have one.
    const config::PadKeyEntry& entry =
        editor.pad_keys.sets[editor.device - config::keyboard_set_count][row - first_pad_key_row];
    cells[1] = config::binding_text(entry.control);
    cells[2] = config::pad_key_keys_text(entry, *editor.layout);
  }
  return cells;
}

// With columns of 200 and 150, a client width of 340 and a scroll bar of 17, the room is 173, so
// the first column becomes 173. A first column of 100 already fits and stays, and with no positive
// room the width is left alone.
int fitted_first_column(int first, int second, int client_width, int scroll_bar) {
  const int room = client_width - scroll_bar - second;
  return first > room && room > 0 ? room : first;
}

std::vector<std::string> port_items(const config::InputEditor& editor) {
  std::vector<std::string> items;
  for (std::uint8_t port = 0; port < port_choice_count; ++port) items.push_back(config::port_label(editor, port));
  return items;
}

// The item position is stored as the port, so port_items must keep listing ports from 0 up.
void choose_port(config::InputEditor& editor, std::size_t item) {
  if (!device_shown(editor) || item >= port_choice_count || editor.device >= config::host_input_device_count) return;
  editor.mappings[editor.device].port = static_cast<std::uint8_t>(item);
}

void set_left_stick(config::InputEditor& editor, bool on) {
  if (gamepad_shown(editor)) editor.mappings[editor.device].stick = on;
}

UiText pointer_row_label(std::size_t row) noexcept {
  return row < pointer_labels.size() ? pointer_labels[row] : UiText{};
}

std::vector<std::string> pointer_row_items(const config::InputEditor& editor, std::size_t row) {
  std::vector<std::string> items;
  switch (row) {
    case 0:
      for (std::uint8_t port = 0; port < port_choice_count; ++port)
        items.push_back(config::mouse_port_label(editor, port));
      break;
    case 2:
      // The bound is inclusive because stick_none is itself a choice, the last one. The selection
      // and choose functions use the same bound.
      for (std::uint8_t stick = 0; stick <= config::stick_none; ++stick) items.push_back(config::stick_label(stick));
      break;
    case 1:
    case 3: items = sensitivity_items(); break;
    default: break;
  }
  return items;
}

std::optional<std::size_t> pointer_row_selection(const config::InputEditor& editor, std::size_t row) {
  const config::PointerSettings& pointer = editor.pointer;
  switch (row) {
    case 0:
      if (pointer.mouse_port < port_choice_count) return pointer.mouse_port;
      return std::nullopt;
    case 1: return sensitivity_position(pointer.mouse_sensitivity);
    case 2:
      if (pointer.stick <= config::stick_none) return pointer.stick;
      return std::nullopt;
    case 3: return sensitivity_position(pointer.stick_sensitivity);
    default: return std::nullopt;
  }
}

// Writes back the value behind an item: the position itself for the port and the stick, an entry
// of the sensitivity choices for rows 1 and 3.
void choose_pointer_item(config::InputEditor& editor, std::size_t row, std::size_t item) {
  config::PointerSettings& pointer = editor.pointer;
  switch (row) {
    case 0:
      if (item < port_choice_count) pointer.mouse_port = static_cast<std::uint8_t>(item);
      break;
    case 1:
      if (item < config::pointer_sensitivity_choices.size())
        pointer.mouse_sensitivity = config::pointer_sensitivity_choices[item];
      break;
    case 2:
      if (item <= config::stick_none) pointer.stick = static_cast<std::uint8_t>(item);
      break;
    case 3:
      if (item < config::pointer_sensitivity_choices.size())
        pointer.stick_sensitivity = config::pointer_sensitivity_choices[item];
      break;
    default: break;
  }
}

// Items follow the numeric order of FocusKey, so a position converts to the enum value and back by
// a cast.
std::vector<std::string> focus_key_items() {
  std::vector<std::string> items;
  for (std::uint8_t key = 0; key < config::focus_key_count; ++key) {
    items.push_back(config::focus_key_option_text(static_cast<config::FocusKey>(key)));
  }
  return items;
}

std::optional<std::size_t> focus_key_selection(const config::InputEditor& editor) {
  const auto key = static_cast<std::size_t>(editor.bindings.focus_key);
  if (key < config::focus_key_count) return key;
  return std::nullopt;
}

void choose_focus_key(config::InputEditor& editor, std::size_t item) {
  if (item < config::focus_key_count) editor.bindings.set_focus_key(static_cast<config::FocusKey>(item));
}

// With a game, item 0 is scope 2 (the game) and item 1 is scope 1 (the system); without one, scope
// 1 is the only item. The texts, the selection and the choice all use this list.
std::vector<std::uint32_t> save_scope_choices(bool has_game) {
  if (has_game) return {2, 1};
  return {1};
}

std::vector<std::string> save_scope_items(bool has_game) {
  std::vector<std::string> items;
  for (const std::uint32_t scope : save_scope_choices(has_game)) {
    items.push_back(ui_text_plain(scope == 2 ? UiText::chooser_scope_game : UiText::chooser_scope_system));
  }
  return items;
}

std::optional<std::size_t> save_scope_selection(const config::InputEditor& editor) {
  const std::vector<std::uint32_t> choices = save_scope_choices(editor.game_profile);
  const auto at = std::find(choices.begin(), choices.end(), editor.save_scope);
  // For example, scope 2 without a game profile is not on offer, so the combo shows nothing.
  if (at == choices.end()) return std::nullopt;
  return static_cast<std::size_t>(at - choices.begin());
}

void choose_save_scope(config::InputEditor& editor, std::size_t item) {
  const std::vector<std::uint32_t> choices = save_scope_choices(editor.game_profile);
  if (item < choices.size()) editor.set_save_scope(choices[item]);
}

// The "no key" item takes position 0, so layout key n is item n + 1. A null layout leaves just
// that item.
std::vector<std::string> machine_key_items(const KeyboardLayout* layout) {
  std::vector<std::string> items{std::string(ui_text(UiText::input_no_key))};
  if (layout != nullptr) {
    for (const LayoutKey& key : layout->keys) items.emplace_back(key.label);
  }
  return items;
}

MachineKeySelection machine_key_selection(const config::InputEditor& editor, std::optional<std::size_t> row) {
  MachineKeySelection selection;
  if (!row || !editor.has_pad_key_rows() || *row < first_pad_key_row || *row >= control_rows + pad_key_rows) {
    return selection;
  }
  const config::PadKeyEntry& entry =
      editor.pad_keys.sets[editor.device - config::keyboard_set_count][*row - first_pad_key_row];
  const std::array<const std::string*, 2> names = {&entry.key1, &entry.key2};
  for (std::size_t slot = 0; slot < names.size(); ++slot) {
    // An empty name, or one the layout doesn't know, is shown as item 0; a key found at index 4 is
    // shown as item 5.
    const auto index = names[slot]->empty() ? std::nullopt : find_key_index(*editor.layout, *names[slot]);
    selection.items[slot] = index ? *index + 1 : 0;
  }
  selection.enabled = true;
  return selection;
}

// Undoes the shift made by machine_key_items: item 0 clears the slot and item 5 stands for layout
// key 4.
void choose_machine_key(config::InputEditor& editor, std::optional<std::size_t> row, std::size_t slot,
                        std::size_t item) {
  if (!row) return;
  editor.set_pad_key(*row, slot, item == 0 ? std::nullopt : std::optional<std::size_t>(item - 1));
}

// Checks the row before touching the editor, so a refusal leaves an earlier state unchanged. On
// success the editor holds the row for the capture box to work on.
bool begin_capture(config::InputEditor& editor, std::optional<std::size_t> row) {
  if (!row || editor.pointer_page) return false;
  if (*row >= input_row_count(editor)) return false;
  editor.row = *row;
  editor.armed = false;
  editor.capturing = true;
  return true;
}

void reset_category(config::InputEditor& editor) {
  editor.reset_defaults();
  editor.capturing = false;
}

// Two keyboard sets in conflict over a port give no result, and the caller must then keep the
// dialog open.
std::optional<config::InputEditorResult> accept_inputs(config::InputEditor& editor) {
  if (!editor.keyboard_ports_distinct()) return std::nullopt;
  config::InputEditorResult result;
  editor.result(result);
  return result;
}

void cancel_inputs(config::InputEditor& editor) {
  editor.capturing = false;
  editor.open = false;
}

}  // namespace plena::frontend::win32
