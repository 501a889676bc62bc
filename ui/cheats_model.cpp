/*
 * Holds the state of a cheats window: a memory search that narrows down candidate addresses, and
 * the cheat list made from them. Operations edit the model at once and return records of what the
 * rest of the program must do. Those that can fail return an error text instead, and
 * apply_requests sorts the two into the message line and the frame's requests. A candidate and a
 * cheat are not selected together, because both share the name, value and mode fields.
 */
#include "ui/cheats_model.hpp"

#include <algorithm>
#include <limits>

#include "defs/ui_language.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {

namespace {

// The session lists the candidates only up to this many.
constexpr std::uint64_t listed_candidates = 100;

constexpr std::uint32_t byte_limit = 0xFF;
constexpr std::uint32_t pair_limit = 0xFFFF;

// Strips spaces and tabs at both ends; text of nothing but blanks comes back empty.
std::string_view trim_blanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // 99 is above both bases, so the caller's single comparison with the base rejects letters and
  // signs as well as hex digits in a decimal number.
  return 99;
}

std::string range_error(std::uint32_t limit) { return format_text(ui_text(UiText::cheats_value_range), limit); }

CheatPoke poke_of(const Cheat& cheat) {
  return {cheat.address, static_cast<std::uint8_t>(cheat.wide ? 1 : 0), cheat.value};
}

}  // namespace

void merge_cheats_requests(CheatsModelRequests& into, CheatsModelRequests&& other) {
  // Single-valued requests from the later record win, and the cheat list may be replaced because
  // it is always sent whole. Pokes are separate writes, so they are appended in order and none is
  // lost.
  if (other.new_search) into.new_search = other.new_search;
  if (other.refine) into.refine = other.refine;
  if (other.cheats) into.cheats = std::move(other.cheats);
  into.pokes.insert(into.pokes.end(), other.pokes.begin(), other.pokes.end());
  into.closed = into.closed || other.closed;
  other = CheatsModelRequests{};
}

std::optional<std::uint32_t> parse_cheat_number(std::string_view text, std::uint32_t limit) {
  std::string_view digits = trim_blanks(text);
  if (digits.empty()) return std::nullopt;
  std::uint64_t base = 10;
  if (digits.front() == '#' || digits.front() == '$') {
    base = 16;
    digits.remove_prefix(1);
  } else if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  // A prefix with nothing after it, such as "#" or "0x", is not a number.
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    const int digit = digit_value(c);
    if (static_cast<std::uint64_t>(digit) >= base) return std::nullopt;
    // Tests before multiplying, so the value cannot wrap round to a small number and pass the
    // limit. "$1F" runs through 1 and then 1 * 16 + 15 = 31.
    if (value > (std::numeric_limits<std::uint64_t>::max() - static_cast<std::uint64_t>(digit)) / base) {
      return std::nullopt;
    }
    value = value * base + static_cast<std::uint64_t>(digit);
  }
  if (value > limit) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::string candidates_text(const CheatSearchHeader& search) {
  if (!search.active) return std::string(ui_text(UiText::cheats_no_search));
  if (search.count <= listed_candidates) {
    return format_text(ui_text(number_form(search.count, UiText::cheats_candidates, UiText::cheats_candidate)),
                       search.count);
  }
  return format_text(ui_text(UiText::cheats_too_many_candidates), search.count, listed_candidates);
}

void CheatsModel::set_cheats(std::vector<Cheat> list, bool game) {
  cheats = std::move(list);
  game_open = game;
  // Both selections refer to the previous state, and an old index could point at a different cheat
  // in the new list. The search and its candidates are kept.
  selected_candidate.reset();
  selected_cheat.reset();
  name_text.clear();
  value_text.clear();
  mode = cheat_mode_frame;
  window_open = true;
}

void CheatsModel::load_profile_cheats(std::vector<Cheat> list, bool game) {
  set_cheats(std::move(list), game);
  message.clear();
  focus_request = true;
}

bool CheatsModel::candidate_listed() const {
  return selected_candidate && std::any_of(candidates.begin(), candidates.end(),
                                           [&](const RamSearchEntry& c) { return c.address == *selected_candidate; });
}

void CheatsModel::set_search_report(RamSearchReport report) {
  search = {report.active, static_cast<std::uint8_t>(report.wide ? 1 : 0), report.count};
  candidates = std::move(report.entries);
  // Checked after the new entries are in place: the selection is an address, so it survives
  // reordering and is dropped only when that address is gone.
  if (!candidate_listed()) selected_candidate.reset();
}

CheatsResult CheatsModel::search_request() const {
  std::uint32_t value = 0;
  // Modes numbered up to not_equal compare with a typed value. The others ignore the field, so bad
  // text there does not stop them, and send 0.
  if (filter <= static_cast<std::uint8_t>(RamSearchMode::not_equal)) {
    // A running search keeps the size it was started with, whatever the radio
    // buttons say now.
    const std::uint8_t size = search.active ? search.value_size : value_size;
    const std::uint32_t limit = size == 1 ? pair_limit : byte_limit;
    const auto parsed = parse_cheat_number(filter_value, limit);
    if (!parsed) return std::unexpected(range_error(limit));
    value = *parsed;
  }
  CheatsModelRequests requests;
  requests.refine = CheatRefine{filter, value};
  return requests;
}

void CheatsModel::select_candidate(std::uint64_t index) {
  if (index >= candidates.size()) return;
  selected_candidate = candidates[index].address;
  // Clears the cheat selection, so update_cheat and remove_cheat do nothing until a cheat is
  // chosen again.
  selected_cheat.reset();
  value_text = std::to_string(candidates[index].value);
  mode = cheat_mode_frame;
}

void CheatsModel::select_cheat(std::optional<std::uint64_t> index) {
  if (!index || *index >= cheats.size()) {
    // No index or one past the end only drops the selection; the edit fields keep their text.
    selected_cheat.reset();
    return;
  }
  const Cheat& cheat = cheats[*index];
  selected_cheat = index;
  selected_candidate.reset();
  name_text = cheat.name;
  value_text = std::to_string(cheat.value);
  mode = cheat.mode;
}

std::expected<Cheat, std::string> CheatsModel::cheat_from_fields(std::uint32_t address, bool wide) const {
  const std::uint32_t limit = wide ? pair_limit : byte_limit;
  const auto value = parse_cheat_number(value_text, limit);
  if (!value) return std::unexpected(range_error(limit));
  std::string name(trim_blanks(name_text));
  // A blank name gets the number the next cheat would have: with three in the list it is named
  // with 4.
  if (name.empty()) name = format_text(ui_text(UiText::cheats_cheat_name), cheats.size() + 1);
  return Cheat{std::move(name), address, wide, *value, mode, true};
}

CheatsResult CheatsModel::add_cheat() {
  // The empty error text means there is nothing to explain; apply_requests then just blanks the
  // message.
  if (!candidate_listed()) return std::unexpected(std::string());
  // The width is that of the search that found the address, not the value_size the radio buttons
  // show now.
  auto cheat = cheat_from_fields(*selected_candidate, search.value_size == 1);
  if (!cheat) return std::unexpected(std::move(cheat.error()));
  cheats.push_back(std::move(*cheat));
  // Selecting the new cheat also drops the candidate, so a second press does not add the same
  // cheat twice.
  select_cheat(cheats.size() - 1);
  CheatsModelRequests requests;
  // A cheat of the once mode is written right away, in addition to going out with the list.
  if (cheats.back().mode == cheat_mode_once) requests.pokes.push_back(poke_of(cheats.back()));
  requests.cheats = cheats;
  return requests;
}

CheatsResult CheatsModel::update_cheat() {
  if (!selected_cheat || *selected_cheat >= cheats.size()) return std::unexpected(std::string());
  Cheat& old = cheats[*selected_cheat];
  auto cheat = cheat_from_fields(old.address, old.wide);
  if (!cheat) return std::unexpected(std::move(cheat.error()));
  // cheat_from_fields always returns an enabled cheat with a numbered name for a blank field, so
  // the old switch state and, for a blank field, the old name are put back.
  cheat->enabled = old.enabled;
  if (trim_blanks(name_text).empty()) cheat->name = old.name;
  old = std::move(*cheat);
  CheatsModelRequests requests;
  if (old.enabled && old.mode == cheat_mode_once) requests.pokes.push_back(poke_of(old));
  requests.cheats = cheats;
  return requests;
}

CheatsModelRequests CheatsModel::remove_cheat() {
  CheatsModelRequests requests;
  if (!selected_cheat || *selected_cheat >= cheats.size()) return requests;
  cheats.erase(cheats.begin() + static_cast<std::ptrdiff_t>(*selected_cheat));
  selected_cheat.reset();
  name_text.clear();
  value_text.clear();
  requests.cheats = cheats;
  return requests;
}

CheatsModelRequests CheatsModel::set_enabled(std::uint64_t index, bool on) {
  CheatsModelRequests requests;
  // Setting the state a cheat already has asks for nothing, so a once cheat is not written again.
  // Switching one off sends the list but no poke.
  if (index >= cheats.size() || cheats[index].enabled == on) return requests;
  Cheat& cheat = cheats[index];
  cheat.enabled = on;
  if (on && cheat.mode == cheat_mode_once) requests.pokes.push_back(poke_of(cheat));
  requests.cheats = cheats;
  return requests;
}

void CheatsModel::apply_requests(CheatsResult outcome, CheatsModelRequests& requests) {
  if (!outcome) {
    // The frame's earlier requests stay as they were when an operation fails.
    message = std::move(outcome.error());
    return;
  }
  message.clear();
  merge_cheats_requests(requests, std::move(*outcome));
}

}  // namespace plena::frontend
