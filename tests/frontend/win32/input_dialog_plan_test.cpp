/*
 * Drives the input settings dialog through its editor state alone, with no controls on screen. A
 * category is selected first, and the calls that list rows, fill combo boxes, choose items, start
 * a capture or reset then act on that category. Positions 0 to 3 are keyboard sets, 4 to 7
 * gamepads, 8 the mouse and 9 the program keys. Choices past the end of a list are tried
 * throughout and must leave the editor as it was. Accepting hands back the result and closes the
 * editor, unless two keyboard sets share a port.
 */
#include "frontend/win32/input_dialog_plan.hpp"

#include <gtest/gtest.h>

#include "ui/english_interface.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend::win32 {
namespace {

using K = config::InputSourceKind;

// Builds an editor from the default mappings and bindings. Without a keyboard the layout is null,
// which removes the machine key rows. The second key slot of the first gamepad is filled in, so
// tests have one assigned slot to read and to clear.
config::InputEditor make_editor(std::size_t ports, bool keyboard, bool game) {
  config::InputSettings settings;
  settings.layout = keyboard ? find_keyboard_layout("zx-spectrum") : nullptr;
  settings.game_profile = game;
  settings.pad_keys.sets[0][1] = {{K::button, 3}, "enter", "space"};
  return config::InputEditor(config::default_joystick_mappings(), {}, ports, settings,
                             config::InputBindings::defaults());
}

using InputDialog = EnglishInterface;

TEST_F(InputDialog, KeyboardSetsOnOnePortDisableOk) {
  config::InputEditor editor = make_editor(2, true, false);
  select_input_category(editor, 2);
  choose_port(editor, 1);  // keyboard set C joins A on port 1
  EXPECT_EQ(editor.port_conflict_text(),
            "Keyboard set A and Keyboard set C use the same port: choose another one for one of them.");
  // A refused accept returns nothing and keeps the editor open, so the user can still mend the
  // port clash.
  EXPECT_FALSE(accept_inputs(editor));
  EXPECT_TRUE(editor.open);
  EXPECT_EQ(input_category_labels(editor)[2], "Keyboard set C  (port 1)");

  // Taking set C off port 1 removes the clash, leaving only set A there among the keyboard sets.
  choose_port(editor, 0);
  select_input_category(editor, 4);
  choose_port(editor, 1);  // a gamepad may share a port with anything
  EXPECT_TRUE(editor.port_conflict_text().empty());
  choose_port(editor, 5);  // past the list
  // The list has five items, 0 for not connected and 1 to 4 for the ports, so item 5 is ignored
  // and the gamepad keeps port 1.
  EXPECT_EQ(editor.mappings[4].port, 1);
  const auto result = accept_inputs(editor);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->mappings[4].port, 1);
  EXPECT_FALSE(editor.open);
}

TEST_F(InputDialog, CategoriesShowTheirControls) {
  config::InputEditor editor = make_editor(2, true, false);
  const std::vector<std::string> labels = input_category_labels(editor);
  ASSERT_EQ(labels.size(), input_category_count);
  EXPECT_EQ(labels[0], "Keyboard set A  (port 1)");
  EXPECT_EQ(labels[1], "Keyboard set B");
  EXPECT_EQ(labels[9], "Program keys");

  // One row per kind of category: which controls are visible, how many list rows there are, and
  // the texts of the reset button, the hint and the two column headers.
  struct Case {
    std::size_t position;
    bool keyboard;
    bool port, pointer, list, switch_mode, left_stick, machine_keys;
    std::size_t rows;
    UiText reset, hint;
    const char* header0;
    const char* header1;
  };
  // Row counts add up from their parts: 6 controls for a joystick, 8 more machine key slots for a
  // gamepad when the machine has a keyboard (14), none for the mouse, and 23 program actions.
  // Position 5 appears twice to show that only the keyboard makes the difference.
  const Case cases[] = {
      {0, true, true, false, true, false, false, false, 6, UiText::input_reset_map, UiText::input_hint_device, "Button",
       "Control"},
      {5, true, true, false, true, false, true, true, 14, UiText::input_reset_map, UiText::input_hint_pad_keys,
       "Button", "Control"},
      {5, false, true, false, true, false, true, false, 6, UiText::input_reset_map, UiText::input_hint_device, "Button",
       "Control"},
      {8, true, false, true, false, false, false, false, 0, UiText::input_reset_map, UiText::input_hint_pointer,
       "Button", "Control"},
      {9, true, false, false, true, true, false, false, 23, UiText::input_reset_keys, UiText::input_hint_program_keys,
       "Action", "Key"},
  };
  for (const Case& c : cases) {
    config::InputEditor e = make_editor(2, c.keyboard, false);
    // Set before the category changes, to show that switching category cancels a capture in
    // progress.
    e.capturing = true;
    select_input_category(e, c.position);
    EXPECT_FALSE(e.capturing);
    EXPECT_EQ(input_category_position(e), c.position);
    const InputCategoryView view = plan_input_category(e);
    SCOPED_TRACE(c.position);
    EXPECT_EQ(view.port, c.port);
    EXPECT_EQ(view.pointer, c.pointer);
    EXPECT_EQ(view.mapping_list, c.list);
    EXPECT_EQ(view.switch_mode, c.switch_mode);
    EXPECT_EQ(view.left_stick, c.left_stick);
    EXPECT_EQ(view.machine_keys, c.machine_keys);
    EXPECT_EQ(input_row_count(e), c.rows);
    EXPECT_EQ(view.reset_text, c.reset);
    EXPECT_EQ(view.hint_text, c.hint);
    EXPECT_EQ(ui_text(view.headers[0]), c.header0);
    EXPECT_EQ(ui_text(view.headers[1]), c.header1);
  }
  // This editor has not left category 0, so the refused position shows up as no change.
  select_input_category(editor, 10);  // past the list
  EXPECT_EQ(input_category_position(editor), 0u);
}

TEST_F(InputDialog, RowsAndColumns) {
  config::InputEditor editor = make_editor(2, true, false);
  EXPECT_EQ(input_row_cells(editor, 4), (std::array<std::string, 3>{"Fire 1", "Left Alt", ""}));
  select_input_category(editor, 4);
  EXPECT_EQ(input_row_cells(editor, 0)[0], "Up");
  // Rows 0 to 5 are the joystick controls, so row 7 is slot 7 - 6 = 1, shown as Key 2. It holds
  // two machine keys, which the third column joins with a plus sign.
  const auto key_row = input_row_cells(editor, 7);
  EXPECT_EQ(key_row[0], "Key 2");
  EXPECT_NE(key_row[2].find(" + "), std::string::npos);
  // Row 14 is one past the last gamepad row and gives three empty cells.
  EXPECT_EQ(input_row_cells(editor, 14), (std::array<std::string, 3>{}));
  select_input_category(editor, 9);
  EXPECT_EQ(input_row_cells(editor, 0)[1], "F1");
  EXPECT_EQ(input_row_cells(editor, 22)[1], "Ctrl+F9");

  // The first column is cut to what the others leave: 280 - 100 - 20 = 160. A column of 100
  // already fits and stays. With 300 the remainder would be -40, so the width is not touched.
  EXPECT_EQ(fitted_first_column(200, 100, 280, 20), 160);
  EXPECT_EQ(fitted_first_column(100, 100, 280, 20), 100);
  EXPECT_EQ(fitted_first_column(200, 300, 280, 20), 200);  // nothing would be left
}

TEST_F(InputDialog, ChoicesOfTheComboBoxes) {
  config::InputEditor editor = make_editor(1, false, false);
  const std::vector<std::string> ports = port_items(editor);
  ASSERT_EQ(ports.size(), 5u);
  EXPECT_EQ(ports[0], "Not connected");
  EXPECT_EQ(ports[1], "Port 1");
  // The editor was made with one port, yet ports 2 to 4 stay in the list with a note that the
  // machine lacks them.
  for (std::size_t p = 2; p <= 4; ++p) EXPECT_EQ(ports[p], format_text(ui_text(UiText::input_port_missing), p));
  const std::vector<std::string> mouse_ports = pointer_row_items(editor, 0);
  EXPECT_EQ(mouse_ports[0], ui_text(UiText::input_mouse_automatic));
  EXPECT_EQ(mouse_ports[4], "Port 4 (this machine does not have it)");

  EXPECT_EQ(save_scope_choices(false), std::vector<std::uint32_t>{1});
  // Combo box positions and scope values differ: with a game profile, item 0 stands for scope 2
  // and item 1 for scope 1. Without one, scope 1 is the only item.
  EXPECT_EQ(save_scope_choices(true), (std::vector<std::uint32_t>{2, 1}));
  EXPECT_EQ(save_scope_items(false), std::vector<std::string>{"this system"});
  EXPECT_EQ(save_scope_selection(editor), std::optional<std::size_t>(0));
  // Item 1 does not exist without a game, so the scope stays 1. Further down the same call on the
  // editor with a game reaches scope 1 by a real choice.
  choose_save_scope(editor, 1);
  EXPECT_EQ(editor.save_scope, 1u);
  config::InputEditor with_game = make_editor(1, false, true);
  EXPECT_EQ(save_scope_selection(with_game), std::optional<std::size_t>(0));
  choose_save_scope(with_game, 1);
  EXPECT_EQ(with_game.save_scope, 1u);

  select_input_category(editor, 8);
  // Mixes offered and unoffered values. A value missing from the list gives no selection, so the
  // combo box shows none instead of a wrong one.
  editor.pointer = {4, 120, 3, 400};
  EXPECT_EQ(pointer_row_selection(editor, 0), std::optional<std::size_t>(4));
  EXPECT_FALSE(pointer_row_selection(editor, 1));  // 120 % is not offered
  EXPECT_FALSE(pointer_row_selection(editor, 2));
  EXPECT_EQ(pointer_row_selection(editor, 3), std::optional<std::size_t>(6));
  EXPECT_EQ(pointer_row_items(editor, 1)[0], "25 %");
  choose_pointer_item(editor, 1, 7);  // past the list
  EXPECT_EQ(editor.pointer.mouse_sensitivity, 120);
  // Item 0 is 25 % and item 2 is 75 %. Choosing in rows 1 and 2 leaves port 4 and the last value,
  // 400, alone.
  choose_pointer_item(editor, 1, 2);
  choose_pointer_item(editor, 2, 1);
  EXPECT_EQ(editor.pointer, (config::PointerSettings{4, 75, 1, 400}));
  // The mouse category is still selected, so this resets the pointer settings.
  reset_category(editor);
  EXPECT_EQ(editor.pointer, config::PointerSettings{});
}

TEST_F(InputDialog, FocusKeyAndMachineKeys) {
  config::InputEditor editor = make_editor(2, true, false);
  select_input_category(editor, 9);
  ASSERT_EQ(focus_key_items().size(), 5u);
  EXPECT_EQ(focus_key_selection(editor), std::optional<std::size_t>(0));
  // Key 70 is Print Screen. Giving it to an action first shows that a key taken as the focus key
  // loses its program chord.
  editor.bindings.chords[3] = {70, false, false, false};
  choose_focus_key(editor, 1);  // Print Screen: its chord goes
  EXPECT_EQ(input_row_cells(editor, 3)[1], "(unassigned)");
  // Five items end at index 4, so item 5 changes nothing and Print Screen remains.
  choose_focus_key(editor, 5);
  EXPECT_EQ(editor.bindings.focus_key, config::FocusKey::print_screen);

  select_input_category(editor, 4);
  const KeyboardLayout& layout = *editor.layout;
  const std::size_t enter = *find_key_index(layout, "enter");
  const std::size_t space = *find_key_index(layout, "space");
  // Item 0 of a machine key box is "(none)", so each key sits at its layout index plus one. The
  // flag is true because row 7 is a key slot; row 5 is a joystick control and a missing row has no
  // slot, so both give the empty selection.
  EXPECT_EQ(machine_key_selection(editor, 7), (MachineKeySelection{{enter + 1, space + 1}, true}));
  EXPECT_EQ(machine_key_selection(editor, 5), MachineKeySelection{});
  EXPECT_EQ(machine_key_selection(editor, std::nullopt), MachineKeySelection{});
  // The arguments are the row, which of its two keys, and the item. Item 0 clears the second key
  // of row 7; row 6 then gets space as its first key.
  choose_machine_key(editor, 7, 1, 0);
  choose_machine_key(editor, 6, 0, space + 1);
  choose_machine_key(editor, 6, 1, layout.keys.size() + 1);  // past the layout
  EXPECT_EQ(editor.pad_keys.sets[0][1].key2, "");
  EXPECT_EQ(editor.pad_keys.sets[0][0].key1, "space");
  EXPECT_EQ(editor.pad_keys.sets[0][0].key2, "");
  EXPECT_EQ(machine_key_items(&layout).size(), layout.keys.size() + 1);
  EXPECT_EQ(machine_key_items(nullptr), std::vector<std::string>{"(none)"});
}

// A capture starts only on a row that exists in the selected category.
TEST_F(InputDialog, ChangeRowPreconditions) {
  struct Case {
    std::size_t category;
    bool keyboard;
    std::optional<std::size_t> row;
    bool starts;
  };
  // Each limit is tried on both sides: row 5 of a keyboard set starts and row 6 does not, row 22
  // of the program keys starts and row 23 does not. Row 6 of a gamepad needs a machine keyboard,
  // and the mouse has no rows.
  const Case cases[] = {
      {0, true, 5, true},  {0, true, 6, false},  {4, true, 13, true}, {4, false, 6, false},
      {9, true, 22, true}, {9, true, 23, false}, {8, true, 0, false}, {0, true, std::nullopt, false},
  };
  for (const Case& c : cases) {
    config::InputEditor editor = make_editor(2, c.keyboard, false);
    select_input_category(editor, c.category);
    // Armed beforehand so that the check below proves begin_capture clears it; otherwise a button
    // already held could be taken at once.
    editor.armed = true;
    EXPECT_EQ(begin_capture(editor, c.row), c.starts) << c.category << " " << c.row.value_or(99);
    EXPECT_EQ(editor.capturing, c.starts);
    if (c.starts) {
      EXPECT_EQ(editor.row, *c.row);
      EXPECT_FALSE(editor.armed);
    }
  }
}

// The defaults the dialog documents, against what Reset restores.
TEST_F(InputDialog, ResetRestoresTheDocumentedDefaults) {
  // The controls run up, down, left, right, fire 1, fire 2. Only the first keyboard set and the
  // gamepads start on a port.
  struct Mapping {
    std::uint8_t port;
    K kind;
    std::array<std::uint16_t, 6> controls;
    bool stick;
  };
  const std::array<Mapping, 8> mappings = {{
      {1, K::key, {82, 81, 80, 79, 226, 230}, false},
      {0, K::key, {21, 9, 7, 10, 4, 22}, false},
      {0, K::key, {12, 14, 13, 15, 228, 229}, false},
      {0, K::key, {96, 90, 92, 94, 98, 99}, false},
      {1, K::button, {11, 12, 13, 14, 0, 1}, true},
      {1, K::button, {11, 12, 13, 14, 0, 1}, true},
      {1, K::button, {11, 12, 13, 14, 0, 1}, true},
      {1, K::button, {11, 12, 13, 14, 0, 1}, true},
  }};
  config::InputEditor editor = make_editor(2, true, false);
  for (std::size_t device = 0; device < mappings.size(); ++device) {
    select_input_category(editor, device);
    // Every field is spoiled first, with the stick flag inverted, so a field that reset forgets
    // cannot pass by still holding its default.
    editor.mappings[device] = {3, {K::key, 5}, {}, {}, {}, {}, {}, !mappings[device].stick};
    const bool gamepad = device >= config::keyboard_set_count;
    // Gamepad key sets are numbered from 0, so the count of keyboard sets is taken off the device
    // number.
    if (gamepad) editor.pad_keys.sets[device - config::keyboard_set_count][2] = {{K::button, 9}, "a", ""};
    reset_category(editor);
    if (gamepad) {
      EXPECT_EQ(editor.pad_keys.sets[device - config::keyboard_set_count], config::PadKeySet{}) << device;
    }
    const config::JoystickMapping& m = editor.mappings[device];
    EXPECT_EQ(m.port, mappings[device].port) << device;
    EXPECT_EQ(m.stick, mappings[device].stick) << device;
    for (std::size_t c = 0; c < 6; ++c) {
      EXPECT_EQ(m.controls()[c], (config::InputSource{mappings[device].kind, mappings[device].controls[c]})) << device;
    }
  }

  struct Chord {
    std::uint16_t key;
    bool ctrl, alt, shift;
  };
  // The index is the action number, so the order must follow the actions. Key 58 is F1 and 66 is
  // F9, which makes the last entry Ctrl+F9.
  const std::array<Chord, config::hotkey_action_count> chords = {{
      {58, 0, 0, 0}, {59, 0, 0, 0}, {60, 0, 0, 0}, {61, 0, 0, 0}, {62, 0, 0, 0}, {62, 0, 0, 1},
      {63, 0, 0, 0}, {19, 0, 1, 1}, {64, 0, 0, 0}, {65, 0, 0, 0}, {65, 0, 0, 1}, {66, 0, 0, 0},
      {68, 0, 0, 0}, {69, 0, 0, 0}, {13, 0, 1, 0}, {40, 0, 1, 0}, {73, 0, 0, 1}, {73, 0, 0, 0},
      {85, 0, 0, 0}, {87, 0, 0, 0}, {86, 0, 0, 0}, {65, 1, 0, 0}, {66, 1, 0, 0},
  }};
  select_input_category(editor, program_keys_category);
  // The focus key and the first chord are both changed, since a reset of this category must
  // restore the two together.
  editor.bindings.set_focus_key(config::FocusKey::end);
  editor.bindings.chords[0] = {};
  reset_category(editor);
  for (std::size_t a = 0; a < chords.size(); ++a) {
    EXPECT_EQ(editor.bindings.chords[a],
              (config::KeyChord{chords[a].key, chords[a].ctrl, chords[a].alt, chords[a].shift}))
        << a;
  }
  EXPECT_EQ(editor.bindings.focus_key, config::FocusKey::scroll_lock);

  select_input_category(editor, mouse_category);
  editor.pointer = {2, 50, 1, 200};
  reset_category(editor);
  EXPECT_EQ(editor.pointer, (config::PointerSettings{0, 100, 0, 100}));
}

}  // namespace
}  // namespace plena::frontend::win32
