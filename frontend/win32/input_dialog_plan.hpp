#pragma once
// The input configuration dialog's own decisions: its ten categories, which controls each
// shows, the rows of the mapping list, the items of its combo boxes and which of them is
// selected, and when a row may be changed. The editing itself is InputEditor's.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/input_editor.hpp"
#include "data/ui_text.hpp"

namespace plena::frontend::win32 {

inline constexpr std::uint16_t input_dialog_width = 370;
inline constexpr std::uint16_t input_dialog_height = 285;
// Keyboard sets A-D, gamepads 1-4, then the mouse and the program keys.
inline constexpr std::size_t input_category_count = 10;
inline constexpr std::size_t mouse_category = 8;
inline constexpr std::size_t program_keys_category = 9;
inline constexpr std::size_t port_choice_count = 5;
inline constexpr std::size_t pointer_row_count = 4;

std::vector<std::string> input_category_labels(const config::InputEditor& editor);
std::size_t input_category_position(const config::InputEditor& editor) noexcept;
// Shows a category; a position past the list is ignored. Any pending capture ends.
void select_input_category(config::InputEditor& editor, std::size_t position);

// Which controls the shown category has, and its texts.
struct InputCategoryView {
  bool port = false;          // port label and combo box: a device
  bool pointer = false;       // the four pointer rows: the mouse
  bool mapping_list = false;  // the list, Change and Clear: all but the mouse
  bool switch_mode = false;   // the focus key: program keys
  bool left_stick = false;    // a gamepad
  bool machine_keys = false;  // a gamepad on a machine with a keyboard
  UiText reset_text{};
  UiText hint_text{};
  std::array<UiText, 2> headers{};
};
InputCategoryView plan_input_category(const config::InputEditor& editor);

// 23 in program keys, none for the mouse, 14 for a gamepad on a machine with a keyboard,
// else 6.
std::size_t input_row_count(const config::InputEditor& editor);
// The row's label, its control or chord, and its machine keys (empty but on key rows).
std::array<std::string, 3> input_row_cells(const config::InputEditor& editor, std::size_t row);
// Column 0 narrowed so that columns 0 and 1 fit beside a vertical scroll bar; unchanged
// when they fit or when nothing would be left of it.
int fitted_first_column(int first, int second, int client_width, int scroll_bar);

// The port combo box of a device: "Not connected", then ports 1 to 4.
std::vector<std::string> port_items(const config::InputEditor& editor);
// A port chosen for the shown device; ignored outside a device or past the list.
void choose_port(config::InputEditor& editor, std::size_t item);
// The left-stick check box of the shown gamepad.
void set_left_stick(config::InputEditor& editor, bool on);

// Pointer row r (0 mouse port, 1 mouse sensitivity, 2 gamepad stick, 3 stick sensitivity).
UiText pointer_row_label(std::size_t row) noexcept;
std::vector<std::string> pointer_row_items(const config::InputEditor& editor, std::size_t row);
// The item showing the current setting; none when the setting is not in the list.
std::optional<std::size_t> pointer_row_selection(const config::InputEditor& editor, std::size_t row);
void choose_pointer_item(config::InputEditor& editor, std::size_t row, std::size_t item);

std::vector<std::string> focus_key_items();
std::optional<std::size_t> focus_key_selection(const config::InputEditor& editor);
// Also unbinds the chords on the new key.
void choose_focus_key(config::InputEditor& editor, std::size_t item);

// The scopes the gamepad machine keys may be saved for: this game (with a game), this system.
std::vector<std::uint32_t> save_scope_choices(bool has_game);
std::vector<std::string> save_scope_items(bool has_game);
std::optional<std::size_t> save_scope_selection(const config::InputEditor& editor);
void choose_save_scope(config::InputEditor& editor, std::size_t item);

// "(none)", then every key of the layout; only "(none)" without one.
std::vector<std::string> machine_key_items(const KeyboardLayout* layout);
// What the two machine-key combo boxes show for a row: the item of each key (0 none) and
// whether they can be used (a key row of a gamepad on a machine with a keyboard).
struct MachineKeySelection {
  std::array<std::size_t, 2> items{};
  bool enabled = false;

  bool operator==(const MachineKeySelection&) const = default;
};
MachineKeySelection machine_key_selection(const config::InputEditor& editor, std::optional<std::size_t> row);
// Item 0 empties the slot; item s names layout key s - 1.
void choose_machine_key(config::InputEditor& editor, std::optional<std::size_t> row, std::size_t slot,
                        std::size_t item);

// Starts the capture of a row when the category has such a row to change.
bool begin_capture(config::InputEditor& editor, std::optional<std::size_t> row);
// Reset: the defaults of the shown category; no capture stays pending.
void reset_category(config::InputEditor& editor);
// OK: refused while two keyboard sets share a port; else the edited settings.
std::optional<config::InputEditorResult> accept_inputs(config::InputEditor& editor);
// Cancel or the close box.
void cancel_inputs(config::InputEditor& editor);

}  // namespace plena::frontend::win32
