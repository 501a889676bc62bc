/*
 * Draws the cheats window in three parts that share one state: a search over memory values, the
 * list of cheats, and a row of fields to add, change or remove one. Each part reads and edits the
 * state directly and merges what the caller has to carry out into one request object, returned at
 * the end of the frame. The parts run from top to bottom, so a row picked in either list already
 * counts for the buttons drawn below it in the same frame.
 */
#include "ui/imgui/cheats_window.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include <fmt/format.h>

#include "defs/ui_language.hpp"
#include "imgui.h"
#include "ui/imgui/flow_layout.hpp"
#include "ui/imgui/imgui_flags.hpp"
#include "ui/imgui/window_placement.hpp"
#include "ui/ui_text.hpp"
#include "util/text_decode.hpp"

namespace plena::frontend {

namespace {

// The index picked in the combo is stored as the filter number, so the order is fixed. The two
// that compare with a typed value must stay first, as the value field is disabled for numbers
// above 1.
constexpr std::array<UiText, 6> filter_texts = {UiText::cheats_equal_to,  UiText::cheats_not_equal_to,
                                                UiText::cheats_increased, UiText::cheats_decreased,
                                                UiText::cheats_changed,   UiText::cheats_unchanged};
// The index is stored as the cheat's mode, so "once" must stand at the index that equals
// cheat_mode_once.
constexpr std::array<UiText, 2> mode_texts = {UiText::cheats_hold, UiText::cheats_once};
constexpr float field_width = 120;
constexpr float mode_width = 200;
constexpr float address_column = 90;
constexpr float value_column = 70;

std::string text_of(UiText id) { return std::string(ui_text(id)); }

// A mode other than "once" reads as "hold", so an unexpected number still gives a name.
std::string mode_text(std::uint8_t mode) {
  return text_of(mode == cheat_mode_once ? UiText::cheats_once : UiText::cheats_hold);
}

// An edit field over a text of any length: the field holds what fits in 63 bytes, cut
// between characters so that a name stays valid UTF-8 for the game profile.
void text_field(const char* id, std::string& text) {
  // The buffer starts zeroed and at most 63 bytes are copied in, so the last byte remains as the
  // terminator InputText needs.
  std::array<char, 64> buffer{};
  const auto shown = utf8_prefix(text, buffer.size() - 1);
  std::memcpy(buffer.data(), shown.data(), shown.size());
  ImGui::SetNextItemWidth(field_width);
  // The text is replaced only on an edit: a longer one stays whole while merely shown, and is cut
  // to the field's content once the user types.
  if (ImGui::InputText(id, buffer.data(), buffer.size())) text = buffer.data();
}

// Shows the preview text and stores the index of a picked entry in the field. A field value beyond
// the count marks no entry and stays as it is until the user picks one. EndCombo belongs only to a
// combo that is open, hence the early return.
void combo(const char* id, float width, const std::string& preview, std::size_t count, std::uint8_t& field,
           const auto& text_at) {
  ImGui::SetNextItemWidth(width);
  if (!ImGui::BeginCombo(id, preview.c_str())) return;
  for (std::size_t i = 0; i < count; ++i) {
    if (ImGui::Selectable(text_at(i).c_str(), field == i)) field = static_cast<std::uint8_t>(i);
  }
  ImGui::EndCombo();
}

void finder(CheatsWindowState& state, CheatsModelRequests& requests) {
  ImGui::SeparatorText(text_of(UiText::cheats_value_finder).c_str());
  if (ImGui::RadioButton(window_label(UiText::cheats_size_bytes, "cheats").c_str(), state.value_size == 0))
    state.value_size = 0;
  const auto pairs = window_label(UiText::cheats_size_pairs, "cheats");
  same_line_if_fits(box_width(pairs));
  if (ImGui::RadioButton(pairs.c_str(), state.value_size == 1)) state.value_size = 1;
  const auto new_search = window_label(UiText::cheats_new_search, "cheats");
  same_line_if_fits(button_width(new_search));
  if (ImGui::Button(new_search.c_str())) {
    state.message.clear();
    // The new search gets a request object of its own and is then merged, so it joins what the
    // frame has already gathered instead of overwriting it. The number sent is the size choice: 0
    // for bytes, 1 for pairs.
    CheatsModelRequests search;
    search.new_search = state.value_size;
    merge_cheats_requests(requests, std::move(search));
  }

  ImGui::TextUnformatted(text_of(UiText::cheats_filter_label).c_str());
  same_line_if_fits(field_width);
  // Guards the array access for the preview only; the stored filter is not corrected here.
  const std::uint8_t shown_filter = state.filter < filter_texts.size() ? state.filter : 0;
  combo("##filter", field_width, text_of(filter_texts[shown_filter]), filter_texts.size(), state.filter,
        [](std::size_t i) { return text_of(filter_texts[i]); });
  same_line_if_fits(field_width);
  // Only "equal to" and "not equal to" compare with a value; the others keep the text
  // for when the user comes back to them.
  ImGui::BeginDisabled(state.filter > 1);
  text_field("##filtervalue", state.filter_value);
  ImGui::EndDisabled();
  const auto filter = window_label(UiText::cheats_filter, "cheats");
  same_line_if_fits(button_width(filter));
  ImGui::BeginDisabled(!state.search.active);
  if (ImGui::Button(filter.c_str())) state.apply_requests(state.search_request(), requests);
  ImGui::EndDisabled();

  const auto header = candidates_text(state.search);
  ImGui::TextUnformatted(header.c_str());
  const float line = ImGui::GetTextLineHeightWithSpacing();
  // Eight text lines high, with the rest scrolled. EndTable must not follow a BeginTable that
  // returned false, so the function leaves here.
  if (!ImGui::BeginTable("##candidates", 2, list_table_flags, ImVec2(0, 8 * line))) return;
  ImGui::TableSetupScrollFreeze(0, 1);
  ImGui::TableSetupColumn(text_of(UiText::cheats_address_column).c_str(), ImGuiTableColumnFlags_WidthFixed, 90);
  ImGui::TableSetupColumn(text_of(UiText::cheats_value_column).c_str(), ImGuiTableColumnFlags_WidthStretch);
  ImGui::TableHeadersRow();
  // The selection is held as an address, not a row, so it follows its entry when the list changes:
  // an address that moves from row 5 to row 2 is highlighted in row 2. If it is gone from the
  // list, this stays empty and no row matches.
  std::optional<std::size_t> highlighted;
  if (state.selected_candidate) {
    const auto found = std::find_if(state.candidates.begin(), state.candidates.end(),
                                    [&](const RamSearchEntry& c) { return c.address == *state.selected_candidate; });
    if (found != state.candidates.end()) highlighted = static_cast<std::size_t>(found - state.candidates.begin());
  }
  for (std::size_t i = 0; i < state.candidates.size(); ++i) {
    const auto& candidate = state.candidates[i];
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    // The row number after "##" is not drawn but keeps the ids distinct; address 32768 in row 3
    // gives "8000##candidate3".
    const auto label = fmt::format("{:04X}##candidate{}", candidate.address, i);
    if (ImGui::Selectable(label.c_str(), highlighted == i, ImGuiSelectableFlags_SpanAllColumns)) {
      state.select_candidate(i);
      state.message.clear();
    }
    ImGui::TableNextColumn();
    ImGui::Text("%u", candidate.value);
  }
  ImGui::EndTable();
}

// Draws the cheats as a table whose column widths are worked out first, since ImGui wants the
// columns set up before the rows. The whole list is therefore measured on each frame, including
// rows that are scrolled out of view.
void cheat_list(CheatsWindowState& state, CheatsModelRequests& requests) {
  ImGui::SeparatorText(text_of(UiText::cheats_for_this_game).c_str());
  if (!state.game_open) ImGui::TextWrapped("%s", text_of(UiText::cheats_not_saved_without_game).c_str());
  const float line = ImGui::GetTextLineHeightWithSpacing();
  // The name and mode columns share the room left equally while both fit their halves;
  // otherwise each gets what it needs and they share the rest, the address and value
  // columns narrowed to their contents when even that is short.
  const float cell = 2 * ImGui::GetStyle().CellPadding.x;
  const float avail = ImGui::GetContentRegionAvail().x;
  float name_need = 0;
  for (std::size_t i = 0; i < state.cheats.size(); ++i) {
    // Measures the same label the row's checkbox is drawn with; the part from "##" on adds no
    // width.
    name_need = std::max(name_need, box_width(fmt::format("{}##enabled{}", state.cheats[i].name, i)) + cell);
  }
  const float mode_need =
      std::max(text_width(text_of(UiText::cheats_hold)), text_width(text_of(UiText::cheats_once))) + cell;
  float address_width = address_column;
  float value_width = value_column;
  // With 500 pixels available and 8 of padding per cell, 500 - 90 - 70 - 32 leaves 308 for name
  // and mode. Needs of 200 and 80 fit, so the fixed columns keep their widths; needs of 260 and 80
  // do not, and they are narrowed.
  if (name_need + mode_need > avail - address_width - value_width - 4 * cell) {
    // "FFFF" and, below, "65535" stand in for the cell contents, so the widths don't depend on the
    // rows. The outer minimum means this step can narrow a column but never widen it.
    address_width = std::min(address_column,
                             std::max(text_width(text_of(UiText::cheats_address_column)), text_width("FFFF")) + cell);
    value_width =
        std::min(value_column, std::max(text_width(text_of(UiText::cheats_value_column)), text_width("65535")) + cell);
  }
  const float shared = avail - address_width - value_width - 4 * cell;
  float name_weight = 1;
  float mode_weight = 1;
  // Of 308 shared pixels each half is 154. Needs of 100 and 80 keep equal weights; a need of 200
  // beside 80 leaves 28 to spare, 14 each, giving weights of 214 and 94.
  if (name_need > shared / 2 || mode_need > shared / 2) {
    // When even the narrowed columns leave too little, the spare is held at zero and the two
    // columns shrink in proportion to their needs.
    const float spare = std::max(0.0f, (shared - name_need - mode_need) / 2);
    name_weight = name_need + spare;
    mode_weight = mode_need + spare;
  }
  if (!ImGui::BeginTable("##cheats", 4, list_table_flags, ImVec2(0, 7 * line))) return;
  ImGui::TableSetupScrollFreeze(0, 1);
  ImGui::TableSetupColumn(text_of(UiText::cheats_name_column).c_str(), ImGuiTableColumnFlags_WidthStretch, name_weight);
  ImGui::TableSetupColumn(text_of(UiText::cheats_address_column).c_str(), ImGuiTableColumnFlags_WidthFixed,
                          address_width);
  ImGui::TableSetupColumn(text_of(UiText::cheats_value_column).c_str(), ImGuiTableColumnFlags_WidthFixed, value_width);
  ImGui::TableSetupColumn(text_of(UiText::cheats_mode_column).c_str(), ImGuiTableColumnFlags_WidthStretch, mode_weight);
  ImGui::TableHeadersRow();
  for (std::size_t i = 0; i < state.cheats.size(); ++i) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    const auto row = fmt::format("##cheat{}", i);
    // The selectable covers the whole row, including the checkbox drawn over it; without
    // AllowOverlap it would take the clicks meant for the box.
    if (ImGui::Selectable(row.c_str(), state.selected_cheat == i,
                          ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowOverlap)) {
      state.select_cheat(i);
      state.message.clear();
    }
    ImGui::SameLine();
    // The list may change under the click below: read what the row shows first.
    const Cheat cheat = state.cheats[i];
    bool enabled = cheat.enabled;
    const auto box = fmt::format("{}##enabled{}", cheat.name, i);
    // The checkbox flips only the local copy. The change itself goes through set_enabled, whose
    // requests are passed on to the caller.
    if (ImGui::Checkbox(box.c_str(), &enabled)) merge_cheats_requests(requests, state.set_enabled(i, enabled));
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(fmt::format("{:04X}", cheat.address).c_str());
    ImGui::TableNextColumn();
    ImGui::Text("%u", cheat.value);
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(mode_text(cheat.mode).c_str());
  }
  ImGui::EndTable();
}

// Edits the name, value and mode held in the state; the list changes only through the buttons.
// Adding needs a listed candidate, while changing and removing need a selected cheat.
void edit_row(CheatsWindowState& state, CheatsModelRequests& requests) {
  // A label moves to the next line together with its field.
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  ImGui::TextUnformatted(text_of(UiText::cheats_name_label).c_str());
  ImGui::SameLine();
  text_field("##name", state.name_text);
  const auto value = text_of(UiText::cheats_value_label);
  same_line_if_fits(text_width(value) + spacing + field_width);
  ImGui::TextUnformatted(value.c_str());
  ImGui::SameLine();
  text_field("##value", state.value_text);
  // The mode combo may give up some of its width to stay on the line, never so much that
  // a mode's name no longer shows whole.
  const auto& style = ImGui::GetStyle();
  // The width at which the longer mode name shows whole: its text, the frame padding on both sides
  // and the square arrow button.
  const float whole = std::max(text_width(text_of(UiText::cheats_hold)), text_width(text_of(UiText::cheats_once))) +
                      2 * style.FramePadding.x + ImGui::GetFrameHeight();
  // The cursor already stands on the next line, so the right edge is the cursor plus the available
  // width, and the room is counted from the end of the last item. With the edge at 560, the item
  // ending at 400 and a gap of 8, 152 remain.
  const float rest =
      ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x - ImGui::GetItemRectMax().x - spacing;
  float width = std::min(mode_width, ImGui::GetContentRegionAvail().x);
  // With 152 left, a needed width of 110 keeps the combo on this line at 152 wide. A needed width
  // of 160 sends it to the next line, where it may take up to 200.
  if (rest >= std::min(mode_width, whole)) {
    ImGui::SameLine();
    width = std::min(mode_width, rest);
  }
  combo("##mode", width, mode_text(state.mode), mode_texts.size(), state.mode,
        [](std::size_t i) { return text_of(mode_texts[i]); });

  ImGui::BeginDisabled(!state.candidate_listed());
  if (ImGui::Button(window_label(UiText::cheats_add, "cheats").c_str()))
    state.apply_requests(state.add_cheat(), requests);
  ImGui::EndDisabled();
  const auto change = window_label(UiText::cheats_change, "cheats");
  const auto remove = window_label(UiText::cheats_remove, "cheats");
  same_line_if_fits(button_width(change));
  ImGui::BeginDisabled(!state.selected_cheat.has_value());
  if (ImGui::Button(change.c_str())) state.apply_requests(state.update_cheat(), requests);
  same_line_if_fits(button_width(remove));
  if (ImGui::Button(remove.c_str())) {
    state.message.clear();
    merge_cheats_requests(requests, state.remove_cheat());
  }
  ImGui::EndDisabled();
}

}  // namespace

CheatsModelRequests draw_cheats_window(CheatsWindowState& state) {
  CheatsModelRequests requests;
  if (!state.window_open) return requests;
  place_tool_window(560.0f, 560.0f, &state.focus_request);
  const auto title = format_text("{}###cheats", ui_text(UiText::cheats_title));
  bool keep_open = true;
  if (ImGui::Begin(title.c_str(), &keep_open, ImGuiWindowFlags_NoCollapse)) {
    ImGui::TextWrapped("%s", text_of(UiText::cheats_hint).c_str());
    finder(state, requests);
    cheat_list(state, requests);
    edit_row(state, requests);
    // Drawn after the three parts, so a message set or cleared by a click in this frame shows
    // correctly at once.
    if (!state.message.empty()) ImGui::TextWrapped("%s", state.message.c_str());
    if (ImGui::Button(window_label(UiText::close, "cheats").c_str())) keep_open = false;
  }
  ImGui::End();
  // The closing wish is merged last, together with requests from earlier in the frame, such as an
  // edit made just before.
  if (!keep_open) {
    state.window_open = false;
    CheatsModelRequests closed;
    closed.closed = true;
    merge_cheats_requests(requests, std::move(closed));
  }
  return requests;
}

}  // namespace plena::frontend
