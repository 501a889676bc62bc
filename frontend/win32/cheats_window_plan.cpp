/*
 * Turns a cheats model into row texts, check box images and enabled flags, and turns list
 * notifications and button presses back into model calls. The operations of CheatsWindowState
 * first bring the public model up to date, then fold what it asks for into one pending request
 * object. They get there through apply_requests or merge_cheats_requests, so several operations
 * can pile up before take() hands the object over and leaves an empty one.
 */
#include "frontend/win32/cheats_window_plan.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "ui/ui_text.hpp"

namespace plena::frontend::win32 {

// Mode 5 stays 5, while 6 and above fall back to item 0.
int filter_item(std::uint8_t mode) { return mode < cheats_filter_count ? mode : 0; }

std::array<std::string, 2> candidate_row_texts(const RamSearchEntry& candidate) {
  return {fmt::format("{:04X}", candidate.address), fmt::format("{}", candidate.value)};
}

std::array<std::string, 4> cheat_row_texts(const Cheat& cheat) {
  return {cheat.name, fmt::format("{:04X}", cheat.address), fmt::format("{}", cheat.value),
          std::string(ui_text(cheat.mode == cheat_mode_once ? UiText::cheats_once : UiText::cheats_hold))};
}

// Gives 0x2000 for on and 0x1000 for off. Neither is zero, so cheat_row_change can read a zero
// image as no check box state at all.
std::uint32_t cheat_state_image(bool enabled) { return (enabled ? 2u : 1u) << list_state_image_shift; }

std::optional<std::size_t> selected_candidate_row(const CheatsModel& model) {
  if (!model.selected_candidate) return std::nullopt;
  // The choice is kept as an address, not a row, so it can outlast the candidate it came from; the
  // search then finds nothing and no row is marked.
  const auto found = std::find_if(model.candidates.begin(), model.candidates.end(),
                                  [&](const RamSearchEntry& c) { return c.address == *model.selected_candidate; });
  if (found == model.candidates.end()) return std::nullopt;
  return static_cast<std::size_t>(found - model.candidates.begin());
}

CheatsEnabling cheats_enabling(const CheatsModel& model) {
  CheatsEnabling on;
  on.filter_value = model.filter <= static_cast<std::uint8_t>(RamSearchMode::not_equal);
  on.filter = model.search.active;
  on.add = model.candidate_listed();
  on.change_remove = model.selected_cheat.has_value();
  return on;
}

bool became_selected(std::uint32_t old_state, std::uint32_t new_state) {
  return (new_state & list_state_selected) != 0 && (old_state & list_state_selected) == 0;
}

CheatRowChange cheat_row_change(std::uint32_t old_state, std::uint32_t new_state) {
  const std::uint32_t image = new_state & list_state_image_mask;
  // The check box is tested before the selection, so a change that carries both counts as the
  // tick: 0x1000 to 0x2002 answers enable, not select. Going from 0x2000 to 0x2002 leaves the
  // image alone and answers select.
  if (image != 0 && image != (old_state & list_state_image_mask)) {
    return image == cheat_state_image(true) ? CheatRowChange::enable : CheatRowChange::disable;
  }
  return became_selected(old_state, new_state) ? CheatRowChange::select : CheatRowChange::none;
}

void CheatsWindowState::opened(std::vector<Cheat> cheats, bool game_open) {
  model.set_cheats(std::move(cheats), game_open);
  // Cleared after set_cheats, so the window opens without a message whatever that call leaves
  // there.
  model.message.clear();
}

void CheatsWindowState::closed() {
  model.window_open = false;
  CheatsModelRequests closing;
  closing.closed = true;
  // Merged rather than assigned, so requests still waiting for take() are not thrown away by
  // closing.
  merge_cheats_requests(requests_, std::move(closing));
}

void CheatsWindowState::new_search() {
  model.message.clear();
  CheatsModelRequests search;
  search.new_search = model.value_size;
  merge_cheats_requests(requests_, std::move(search));
}

void CheatsWindowState::choose_filter(int item) {
  // The range is checked before the cast: -1, which Windows list controls return for no selection,
  // would otherwise become mode 255.
  if (item >= 0 && item < cheats_filter_count) model.filter = static_cast<std::uint8_t>(item);
}

void CheatsWindowState::choose_mode(int item) {
  if (item == 0 || item == 1) model.mode = static_cast<std::uint8_t>(item);
}

void CheatsWindowState::filter(std::string typed) {
  // search_request() takes no arguments, so the typed text has to be in the model before the call.
  model.filter_value = std::move(typed);
  model.apply_requests(model.search_request(), requests_);
}

void CheatsWindowState::add(std::string name, std::string value) {
  model.name_text = std::move(name);
  model.value_text = std::move(value);
  model.apply_requests(model.add_cheat(), requests_);
}

void CheatsWindowState::change(std::string name, std::string value) {
  model.name_text = std::move(name);
  model.value_text = std::move(value);
  model.apply_requests(model.update_cheat(), requests_);
}

void CheatsWindowState::remove() {
  // merge_cheats_requests is given just the requests and cannot reach the model's message, so the
  // old one is cleared by hand here.
  model.message.clear();
  merge_cheats_requests(requests_, model.remove_cheat());
}

CheatRowChange CheatsWindowState::cheat_row_changed(std::size_t row, std::uint32_t old_state, std::uint32_t new_state) {
  const CheatRowChange change = cheat_row_change(old_state, new_state);
  if (change == CheatRowChange::enable || change == CheatRowChange::disable) {
    merge_cheats_requests(requests_, model.set_enabled(row, change == CheatRowChange::enable));
  } else if (change == CheatRowChange::select) {
    model.message.clear();
    model.select_cheat(row);
  }
  return change;
}

bool CheatsWindowState::candidate_row_changed(std::size_t row, std::uint32_t old_state, std::uint32_t new_state) {
  // Moving the selection changes two rows, one losing it and one gaining it. The losing row stops
  // here, so it cannot disturb the message or the choice.
  if (!became_selected(old_state, new_state)) return false;
  model.message.clear();
  model.select_candidate(row);
  return true;
}

}  // namespace plena::frontend::win32
