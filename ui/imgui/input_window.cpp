/*
 * Draws the input configuration window: a list of pages on the left and the chosen page on the
 * right. A page is a device's map, the mouse and stick settings, or the program's shortcuts,
 * picked by two flags and a device number in the editor. Widgets write straight into that editor,
 * which is the only state kept between frames. The right-hand pane measures the rows under its
 * table before drawing it, then reports whether OK was pressed, and the window turns that into a
 * result for the caller.
 */
#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "config/hotkey_text.hpp"
#include "config/input_text.hpp"
#include "defs/ui_language.hpp"
#include "imgui.h"
#include "ui/imgui/flow_layout.hpp"
#include "ui/imgui/imgui_ui.hpp"
#include "ui/input_window_texts.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {

namespace {

// Rows 0 to 5 of a device's map are its own controls. Rows 6 to 13, present only when the editor
// has pad-key rows, tie a control to keys of the machine, so their index has control_rows taken
// off before it is used.
constexpr std::size_t control_rows = 6;
constexpr std::size_t pad_key_rows = 8;
constexpr auto& sensitivities = config::pointer_sensitivity_choices;
// Ports are offered as 1 to 4; 0 stands for the first entry, which is no port or the automatic
// choice.
constexpr std::uint8_t port_choices = 4;
constexpr float machine_key_combo = 120;
// A combo narrower than this goes under its label instead of beside it.
constexpr float min_combo_width = 100;
// The text column keeps at least this width; a narrower table scrolls sideways instead.
constexpr float min_text_column = 120;

std::string plain(UiText text_id) { return ui_text_plain(text_id); }

void text(const std::string& value) { ImGui::TextUnformatted(value.data(), value.data() + value.size()); }

// A label on the left, then a combo filling the line; under the label when the pane is
// too narrow for both.
bool begin_line_combo(UiText label_id, const char* id, const std::string& preview) {
  const auto label = plain(label_id);
  text(label);
  // The cursor is already on the line below the label, so the available width is that of the whole
  // pane. With 300 pixels and a spacing of 8, a label of 180 leaves 112 and the combo sits beside
  // it; a label of 200 leaves 92 and it goes below.
  if (ImGui::GetContentRegionAvail().x - text_width(label) - ImGui::GetStyle().ItemSpacing.x >= min_combo_width) {
    ImGui::SameLine();
  }
  // A negative width is measured from the right edge, so the combo fills the line wherever it
  // starts.
  ImGui::SetNextItemWidth(-1);
  // The caller must call EndCombo when this is true, and must not when it is false.
  return ImGui::BeginCombo(id, preview.c_str());
}

// Changes `port` in place as soon as an entry is clicked. The number after "##port" keeps the
// entries apart even if two ports have the same label.
void port_combo(const config::InputEditor& editor, std::uint8_t& port, UiText label_id, const char* id,
                const std::string& preview, UiText none_text) {
  if (!begin_line_combo(label_id, id, preview)) return;
  if (ImGui::Selectable(std::string(ui_text(none_text)).c_str(), port == 0)) port = 0;
  for (std::uint8_t p = 1; p <= port_choices; ++p) {
    const auto label = fmt::format("{}##port{}", config::port_label(editor, p), p);
    if (ImGui::Selectable(label.c_str(), port == p)) port = p;
  }
  ImGui::EndCombo();
}

// The current value is shown even when it is not one of the offered choices; then no entry is
// marked. The tag and the number form the entry's identity, so 'm' and 150 give "##m150".
void sensitivity_combo(UiText label_id, const char* id, char item_tag, std::uint16_t& value) {
  if (!begin_line_combo(label_id, id, format_text(ui_text(UiText::input_percent), value))) return;
  for (const auto choice : sensitivities) {
    const auto label = fmt::format("{}##{}{}", format_text(ui_text(UiText::input_percent), choice), item_tag, choice);
    if (ImGui::Selectable(label.c_str(), value == choice)) value = choice;
  }
  ImGui::EndCombo();
}

// Draws what stands above the table on the current page. The shortcut page is tested first, then
// the pointer page, and only after both is `device` used to pick a map.
void page_controls(config::InputEditor& editor) {
  if (editor.hotkeys_page) {
    // A copy, so the marked entry stays the same through the whole list even when a click changes
    // the binding halfway.
    const auto focus = editor.bindings.focus_key;
    if (begin_line_combo(UiText::input_switch_mode, "##focus", config::focus_key_option_text(focus))) {
      for (std::uint8_t k = 0; k < config::focus_key_count; ++k) {
        const auto key = static_cast<config::FocusKey>(k);
        const auto label = fmt::format("{}##focus{}", config::focus_key_option_text(key), k);
        if (ImGui::Selectable(label.c_str(), key == focus)) editor.bindings.set_focus_key(key);
      }
      ImGui::EndCombo();
    }
    return;
  }
  if (editor.pointer_page) {
    auto& pointer = editor.pointer;
    port_combo(editor, pointer.mouse_port, UiText::input_pc_mouse_on, "##mouse_port",
               config::mouse_port_label(editor, pointer.mouse_port), UiText::input_mouse_automatic);
    sensitivity_combo(UiText::input_mouse_sensitivity, "##mouse_sens", 'm', pointer.mouse_sensitivity);
    if (begin_line_combo(UiText::input_gamepad_stick, "##stick", config::stick_label(pointer.stick))) {
      // The end is included: stick_none is itself a choice, the last one.
      for (std::uint8_t s = 0; s <= config::stick_none; ++s) {
        const auto label = fmt::format("{}##stick{}", config::stick_label(s), s);
        if (ImGui::Selectable(label.c_str(), pointer.stick == s)) pointer.stick = s;
      }
      ImGui::EndCombo();
    }
    sensitivity_combo(UiText::input_stick_sensitivity, "##stick_sens", 's', pointer.stick_sensitivity);
    ImGui::TextWrapped("%s", std::string(ui_text(UiText::input_hint_pointer)).c_str());
    return;
  }
  auto& map = editor.mappings[editor.device];
  port_combo(editor, map.port, UiText::input_connected_to, "##port", config::port_label(editor, map.port),
             UiText::input_not_connected);
  // Devices below keyboard_set_count are keyboard sets and have no stick to switch on.
  if (editor.device >= config::keyboard_set_count)
    ImGui::Checkbox(input_text_row(UiText::input_left_stick_moves).c_str(), &map.stick);
}

// The table, its measuring and its row indexes all rely on this count: none on the pointer page,
// one for each action on the shortcut page, and 6 or 14 on a device's page.
std::size_t page_rows(const config::InputEditor& editor) {
  if (editor.pointer_page) return 0;
  if (editor.hotkeys_page) return config::hotkey_action_count;
  return editor.has_pad_key_rows() ? control_rows + pad_key_rows : control_rows;
}

UiText prompt_text(const config::InputEditor& editor) {
  if (editor.hotkeys_page) return UiText::input_chord_prompt;
  return editor.device < config::keyboard_set_count ? UiText::input_key_prompt : UiText::input_gamepad_prompt;
}

// The machine key of one slot of a pad-key row: its index in the layout, or none.
std::optional<std::size_t> layout_index(const KeyboardLayout& layout, const std::string& name) {
  for (std::size_t k = 0; k < layout.keys.size(); ++k) {
    // The first key of that name wins. A name the layout does not have gives none, so the combo
    // shows "no key" for it.
    if (layout.keys[k].name == name) return k;
  }
  return std::nullopt;
}

// Draws the two key combos of one pad-key row. The row must be at least control_rows and the
// device a gamepad, since both are reduced by subtraction: row 7 is entry 1 of its set. The
// editor's layout must be present, as it is read without a check.
void machine_key_combos(config::InputEditor& editor, std::size_t row) {
  const auto& layout = *editor.layout;
  const auto& entry = editor.pad_keys.sets[editor.device - config::keyboard_set_count][row - control_rows];
  const std::array<const std::string*, 2> slots = {&entry.key1, &entry.key2};
  for (std::size_t slot = 0; slot < slots.size(); ++slot) {
    if (slot == 1) {
      ImGui::SameLine();
      ImGui::TextUnformatted("+");
      ImGui::SameLine();
    }
    const auto current = layout_index(layout, *slots[slot]);
    const std::string none(ui_text(UiText::input_no_key));
    const std::string preview = current ? std::string(layout.keys[*current].name) : none;
    ImGui::SetNextItemWidth(machine_key_combo);
    // The name is the same in every row; the row number that controls_table pushes keeps them
    // apart.
    const auto id = fmt::format("##key{}", slot);
    if (!ImGui::BeginCombo(id.c_str(), preview.c_str())) continue;
    // The outer optional says whether an entry was clicked, the inner one which key it was.
    // Clicking "no key" therefore gives a choice that holds nothing, which differs from no click
    // at all.
    std::optional<std::optional<std::size_t>> choice;
    if (ImGui::Selectable(none.c_str(), !current)) choice = std::optional<std::size_t>{};
    for (std::size_t k = 0; k < layout.keys.size(); ++k) {
      const auto label = fmt::format("{}##k{}", layout.keys[k].name, k);
      if (ImGui::Selectable(label.c_str(), current == k)) choice = k;
    }
    ImGui::EndCombo();
    // The change waits until the list is finished, so every entry is compared with the same
    // current key.
    if (choice) editor.set_pad_key(row, slot, *choice);
  }
}

// The text of what is bound to a row. The shortcut page comes first because its rows index the
// chords instead of a map. On a device's page row 2 is control 2 of the map, and row 9 is entry 3
// of the pad keys.
std::string row_binding(const config::InputEditor& editor, std::size_t row) {
  if (editor.hotkeys_page) return config::chord_text(editor.bindings.chords[row]);
  if (row < control_rows) return config::binding_text(editor.mappings[editor.device].controls()[row]);
  return config::binding_text(
      editor.pad_keys.sets[editor.device - config::keyboard_set_count][row - control_rows].control);
}

// The fourth column and the choice of where to save go with the pad-key rows, so both ask here.
bool key_column_shown(const config::InputEditor& editor) {
  return !editor.hotkeys_page && !editor.pointer_page && editor.has_pad_key_rows();
}

// The controls table's fixed columns, each as wide as its contents, so that neither a
// key chord wraps nor a column scrolled out of view keeps a width measured on another
// page; and the least width of the whole table, its text column included.
struct ControlColumns {
  float fixed_text = 0;  // the control names, or the key chords on the shortcut page
  float machine_key = 0;
  float actions = 0;
  float table = 0;
};

ControlColumns control_columns(const config::InputEditor& editor) {
  const auto& style = ImGui::GetStyle();
  // Padding on both sides of a cell; the total below adds it once for each column.
  const float cell = 2 * style.CellPadding.x;
  const auto rows = page_rows(editor);
  ControlColumns columns;
  if (editor.hotkeys_page) {
    columns.fixed_text = text_width(ui_text(UiText::input_key_column));
    for (std::size_t j = 0; j < rows; ++j) {
      columns.fixed_text = std::max(columns.fixed_text, text_width(config::chord_text(editor.bindings.chords[j])));
    }
  } else {
    columns.fixed_text = text_width(ui_text(UiText::input_button_column));
    for (std::size_t j = 0; j < rows; ++j)
      columns.fixed_text = std::max(columns.fixed_text, text_width(editor.row_label(j)));
  }
  // This column holds either Change and Clear or only Cancel. Taking the wider of the two keeps
  // its width steady when a capture starts or ends.
  columns.actions = std::max(button_width(input_text_row(UiText::input_change)) + style.ItemSpacing.x +
                                 button_width(input_text_row(UiText::input_clear)),
                             button_width(input_text_row(UiText::chooser_cancel)));
  // With a name column of 90, actions of 110 and a cell padding of 4, this is 90 + 8 + 120 + 8 +
  // 110 + 8 = 344 pixels.
  columns.table = columns.fixed_text + cell + min_text_column + cell + columns.actions + cell;
  if (key_column_shown(editor)) {
    // Two combos with a "+" between them and a spacing on each side of it, unless the heading is
    // wider. With a "+" of 7 and a spacing of 8 that is 263 pixels, which brings the 344 above to
    // 615.
    columns.machine_key = std::max(2 * machine_key_combo + text_width("+") + 2 * style.ItemSpacing.x,
                                   text_width(ui_text(UiText::input_machine_key_column)));
    columns.table += columns.machine_key + cell;
  }
  return columns;
}

// Draws the rows of the page in the height left after `below` pixels are kept for what follows the
// table. Change and Cancel only set the editor's capture fields; no key or button is read here.
void controls_table(config::InputEditor& editor, float below) {
  const bool key_column = key_column_shown(editor);
  // A negative height makes the table end that far above the bottom of the pane.
  const ImVec2 size(0, -below);
  auto flags = ImGuiTableFlags_ScrollY | ImGuiTableFlags_BordersInnerH | ImGuiTableFlags_RowBg;
  // Too narrow for every column: scroll sideways, keeping each row's name in view.
  const auto columns = control_columns(editor);
  const float needed = columns.table;
  const bool sideways = needed > ImGui::GetContentRegionAvail().x;
  if (sideways) flags |= ImGuiTableFlags_ScrollX;
  // Each page keeps its own column widths: ImGui measures a fixed column only while it
  // is in view, so a width taken on the row-less mouse page would stick on another page.
  ImGui::PushID(editor.hotkeys_page ? "shortcuts" : editor.pointer_page ? "pointer" : "map");
  // When scrolling sideways, a stretched column has no natural limit, so the inner width must be
  // given. The identity pushed above has to be popped on the early return too.
  if (!ImGui::BeginTable("##controls", key_column ? 4 : 3, flags, size, sideways ? needed : 0.0f)) {
    ImGui::PopID();
    return;
  }
  // On the shortcut page the first column is the stretched one, so it is not frozen.
  if (sideways && !editor.hotkeys_page) ImGui::TableSetupScrollFreeze(1, 0);
  if (editor.hotkeys_page) {
    ImGui::TableSetupColumn(std::string(ui_text(UiText::input_action_column)).c_str(),
                            ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn(std::string(ui_text(UiText::input_key_column)).c_str(), ImGuiTableColumnFlags_WidthFixed,
                            columns.fixed_text);
  } else {
    ImGui::TableSetupColumn(std::string(ui_text(UiText::input_button_column)).c_str(), ImGuiTableColumnFlags_WidthFixed,
                            columns.fixed_text);
    ImGui::TableSetupColumn(std::string(ui_text(UiText::input_control_column)).c_str(),
                            ImGuiTableColumnFlags_WidthStretch);
  }
  if (key_column) {
    ImGui::TableSetupColumn(std::string(ui_text(UiText::input_machine_key_column)).c_str(),
                            ImGuiTableColumnFlags_WidthFixed, columns.machine_key);
  }
  ImGui::TableSetupColumn("##acciones", ImGuiTableColumnFlags_WidthFixed, columns.actions);
  ImGui::TableHeadersRow();

  // The pointer page has no rows, so only the headings are drawn there.
  const auto rows = page_rows(editor);
  for (std::size_t j = 0; j < rows; ++j) {
    // Buttons and combos have the same labels in every row; the row number makes their identities
    // differ.
    ImGui::PushID(static_cast<int>(j));
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    const auto label = editor.row_label(j);
    // An action's name sits in the stretched column and may need to wrap; a control's name has a
    // column measured to hold it.
    if (editor.hotkeys_page) {
      ImGui::TextWrapped("%s", label.c_str());
    } else {
      text(label);
    }
    ImGui::TableNextColumn();
    const bool capturing_row = editor.capturing && editor.row == j;
    // The temporary strings live until the call has ended, so their c_str() pointers stay valid
    // for it.
    ImGui::TextWrapped(
        "%s", capturing_row ? std::string(ui_text(prompt_text(editor))).c_str() : row_binding(editor, j).c_str());
    if (key_column) {
      ImGui::TableNextColumn();
      // The first six rows still step into this column but leave it empty, so the buttons land in
      // the last one.
      if (j >= control_rows) machine_key_combos(editor, j);
    }
    ImGui::TableNextColumn();
    if (capturing_row) {
      if (ImGui::SmallButton(input_text_row(UiText::chooser_cancel).c_str())) editor.capturing = false;
    } else {
      if (ImGui::SmallButton(input_text_row(UiText::input_change).c_str())) {
        editor.row = j;
        // Each capture starts unarmed, whatever state the one before it left behind.
        editor.armed = false;
        editor.capturing = true;
      }
      ImGui::SameLine();
      if (ImGui::SmallButton(input_text_row(UiText::input_clear).c_str())) editor.clear_row(j);
    }
    ImGui::PopID();
  }
  ImGui::EndTable();
  ImGui::PopID();
}

}  // namespace

// Draws the chosen page and returns true only in the frame in which OK is pressed. The rows under
// the table are measured first, because the table needs to know how much height to leave. The
// widths measured must match the widgets drawn below, in the same order, or the last row falls
// outside the pane.
bool ImGuiUi::input_detail_pane(config::InputEditor& editor) {
  bool ok = false;
  if (ImGui::BeginChild("##detail", ImVec2(0, 0), ImGuiChildFlags_None)) {
    page_controls(editor);
    ImGui::Separator();
    // Taken once, so the space reserved and the text drawn agree even if a widget changes a port
    // in between.
    const auto conflict = editor.port_conflict_text();
    const float pane = ImGui::GetContentRegionAvail().x;
    const float row = ImGui::GetFrameHeightWithSpacing();
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    float extra = 0;
    float warning = 0;
    if (!conflict.empty()) {
      const auto wrapped = ImGui::CalcTextSize(conflict.c_str(), nullptr, false, pane);
      // What the warning needs beyond its first line. With a 13 pixel font and three lines it is
      // 39 high, so `extra` is 26, and `warning` is 43 with a spacing of 4.
      extra = std::max(0.0f, wrapped.y - ImGui::GetFontSize());
      warning = wrapped.y + spacing;
    }
    const bool save_row = key_column_shown(editor);
    const auto save_game = input_text_row(UiText::chooser_scope_game);
    const auto save_system = input_text_row(UiText::chooser_scope_system);
    const auto reset = input_text_row(editor.hotkeys_page ? UiText::input_reset_keys : UiText::input_reset_map);
    const auto accept = input_text_row(UiText::chooser_ok);
    const auto cancel = input_text_row(UiText::chooser_cancel);
    // Below the table: the rows that follow it, each wrapped at the pane's width.
    int lines = flow_lines({button_width(reset), button_width(accept), button_width(cancel)}, pane);
    if (save_row)
      lines += flow_lines(
          {text_width(plain(UiText::input_save_keys_for)), box_width(save_game), box_width(save_system)}, pane);
    const float below = lines * row + 2 * (1 + spacing) + warning;
    // At least four rows are kept free. With rows of 23, two lines of widgets and the warning
    // above, `below` is 46 + 10 + 43 = 99, while the minimum is 92 + 26 = 118, so 118 is used.
    controls_table(editor, std::max(4 * row + extra, below));
    if (save_row) {
      text(plain(UiText::input_save_keys_for));
      same_line_if_fits(box_width(save_game));
      // The game scope can be chosen only while there is a game profile to save into. Scope 2 is
      // the game and 1 the system.
      ImGui::BeginDisabled(!editor.game_profile);
      if (ImGui::RadioButton(save_game.c_str(), editor.save_scope == 2)) editor.set_save_scope(2);
      ImGui::EndDisabled();
      same_line_if_fits(box_width(save_system));
      if (ImGui::RadioButton(save_system.c_str(), editor.save_scope == 1)) editor.set_save_scope(1);
    }
    ImGui::Separator();
    if (ImGui::Button(reset.c_str())) editor.reset_defaults();
    same_line_if_fits(button_width(accept));
    // Settings in which the keyboard sets' ports are not distinct cannot be accepted; the other
    // buttons still work.
    ImGui::BeginDisabled(!editor.keyboard_ports_distinct());
    ok = ImGui::Button(accept.c_str());
    ImGui::EndDisabled();
    same_line_if_fits(button_width(cancel));
    if (ImGui::Button(cancel.c_str())) {
      // Cancel ends a running capture as well and gives the caller no result.
      editor.capturing = false;
      editor.open = false;
    }
    if (!conflict.empty()) {
      ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.75f, 0.0f, 0.0f, 1.0f));
      ImGui::TextWrapped("%s", conflict.c_str());
      ImGui::PopStyleColor();
    }
  }
  // EndChild is due even when BeginChild returned false.
  ImGui::EndChild();
  return ok;
}

// Draws the whole window for one frame and returns settings only when OK was pressed in it; a
// closed editor draws nothing.
std::optional<config::InputEditorResult> ImGuiUi::input_window(config::InputEditor& editor) {
  std::optional<config::InputEditorResult> result;
  if (!editor.open) return result;
  const auto* viewport = ImGui::GetMainViewport();
  // Size and place are set on the first use only, so later openings keep what the user left. The
  // limit below is set every frame and still shrinks the window when the work area does.
  ImGui::SetNextWindowSize(ImVec2(std::min(840.0f, viewport->WorkSize.x), std::min(480.0f, viewport->WorkSize.y)),
                           ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowPos(
      ImVec2(viewport->WorkPos.x + viewport->WorkSize.x * 0.5f, viewport->WorkPos.y + viewport->WorkSize.y * 0.5f),
      ImGuiCond_FirstUseEver, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), viewport->WorkSize);
  const auto title = format_text("{}###input", ui_text(UiText::input_title));
  // A local flag instead of the editor's own, because closing from the title bar must also end a
  // capture, which is done after End.
  bool keep_open = true;
  if (ImGui::Begin(title.c_str(), &keep_open)) {
    const auto& style = ImGui::GetStyle();
    float widest = std::max(ImGui::CalcTextSize(std::string(ui_text(UiText::input_tab_mouse_and_stick)).c_str()).x,
                            ImGui::CalcTextSize(std::string(ui_text(UiText::input_tab_program_keys)).c_str()).x);
    for (std::uint8_t map = 0; map < config::host_input_device_count; ++map) {
      widest = std::max(widest, ImGui::CalcTextSize(input_port_label(editor, map).c_str()).x);
    }
    // The list is as wide as its longest label needs, but at most 40% of the window and at least
    // 160 pixels. With 824 available, a label of 200, a padding of 8 and a scrollbar of 14 give
    // 230; a label of 120 gives 150 and is raised to 160.
    const float width = std::max(160.0f, std::min(0.4f * ImGui::GetContentRegionAvail().x,
                                                  2 * style.WindowPadding.x + widest + style.ScrollbarSize));
    // Labels longer than the list scroll it sideways.
    if (ImGui::BeginChild("##maps", ImVec2(width, 0), ImGuiChildFlags_Borders, ImGuiWindowFlags_HorizontalScrollbar)) {
      // `device` keeps its value on the other two pages, so without this test a device would stay
      // marked there.
      const bool map_page = !editor.hotkeys_page && !editor.pointer_page;
      for (std::uint8_t map = 0; map < config::host_input_device_count; ++map) {
        // The device's name is the identity, so an entry remains the same item when its visible
        // label changes.
        const auto label = fmt::format("{}##{}", input_port_label(editor, map),
                                       config::host_input_device_name(static_cast<config::HostInputDevice>(map)));
        if (ImGui::Selectable(label.c_str(), map_page && editor.device == map)) {
          editor.device = map;
          editor.hotkeys_page = editor.pointer_page = false;
          // A capture is tied to a row number, which would mean another control on the new page;
          // every page change therefore ends it.
          editor.capturing = false;
        }
      }
      ImGui::Separator();
      if (ImGui::Selectable(fmt::format("{}##pointer", ui_text(UiText::input_tab_mouse_and_stick)).c_str(),
                            editor.pointer_page)) {
        editor.pointer_page = true;
        editor.hotkeys_page = false;
        editor.capturing = false;
      }
      if (ImGui::Selectable(fmt::format("{}##shortcuts", ui_text(UiText::input_tab_program_keys)).c_str(),
                            editor.hotkeys_page)) {
        editor.hotkeys_page = true;
        editor.pointer_page = false;
        editor.capturing = false;
      }
    }
    ImGui::EndChild();
    ImGui::SameLine();
    // Drawn after the list, so a page clicked in this frame is already the one shown.
    if (input_detail_pane(editor)) {
      config::InputEditorResult settings;
      editor.result(settings);
      assign_input_settings(result, std::move(settings));
    }
  }
  ImGui::End();
  if (!keep_open) {
    editor.capturing = false;
    editor.open = false;
  }
  return result;
}

}  // namespace plena::frontend
