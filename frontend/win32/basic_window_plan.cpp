/*
 * Holds the BASIC window's rules apart from any window handle: clicks and typed numbers change the
 * model, while button requests collect until take() hands them over. The rows last written are
 * remembered so that an unchanged issue list is not rewritten.
 */
#include "frontend/win32/basic_window_plan.hpp"

#include <limits>
#include <utility>

namespace plena::frontend::win32 {

std::optional<std::uint32_t> parse_line_number(std::string_view typed) {
  if (typed.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : typed) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Checked before multiplying, since signed overflow is undefined: after 922337203685477580 a
    // digit 7 just reaches the maximum and an 8 is refused.
    if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return clamp_line_number(value);
}

BasicEnabling basic_enabling(const BasicProgramModel& model) {
  BasicEnabling on;
  on.fast = model.typing();
  on.numbering_fields = model.numbering;
  on.syntax_choice = model.typing();
  on.load = model.button_enabled(basic_button_load);
  on.stop = model.button_enabled(basic_button_stop);
  return on;
}

void BasicWindowState::opened() {
  model.open = true;
  // A new dialog starts with an empty list; with the old rows remembered, unchanged issues would
  // count as shown and never appear.
  shown_issues_.clear();
}

void BasicWindowState::closed() {
  model.open = false;
  requests_.closed = true;
}

// Requests are merged, so several clicks between two calls of take() add up. Radio buttons set
// their value from the id alone and ignore `checked`.
void BasicWindowState::clicked(int id, bool checked) {
  switch (id) {
    case basic_browse_id: requests_.merge(model.request(basic_button_browse)); break;
    case basic_stop_id: requests_.merge(model.request(basic_button_stop)); break;
    case basic_method_type_id: model.method = 0; break;
    case basic_method_memory_id: model.method = 1; break;
    case basic_numbering_id: model.numbering = checked; break;
    case basic_new_id: model.clear_first = checked; break;
    case basic_run_id: model.run_after = checked; break;
    case basic_fast_id: model.fast = checked; break;
    case basic_unknown_skip_id: model.on_unknown_char = 0; break;
    case basic_unknown_stop_id: model.on_unknown_char = 1; break;
    case basic_syntax_skip_id: model.on_syntax_error = 0; break;
    case basic_syntax_stop_id: model.on_syntax_error = 1; break;
    default: break;
  }
}

void BasicWindowState::typed(int field, std::string_view text) {
  const auto value = parse_line_number(text);
  if (!value) return;
  if (field == basic_start_id) model.start = *value;
  if (field == basic_step_id) model.step = *value;
}

std::string BasicWindowState::field_text(int field) const {
  // Any id other than the step field's yields the start number.
  return std::to_string(field == basic_step_id ? model.step : model.start);
}

std::optional<std::vector<std::string>> BasicWindowState::issue_rows_to_write() {
  std::vector<std::string> rows = model.issue_rows();
  if (rows == shown_issues_) return std::nullopt;
  shown_issues_ = rows;
  return rows;
}

}  // namespace plena::frontend::win32
