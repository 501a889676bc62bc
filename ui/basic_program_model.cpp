/*
 * Backs the windows that load a BASIC program: tables turn button, method, option and issue
 * numbers into interface texts, and the model turns its state into labels, rows and requests.
 * Progress comes in through set_status, and status_text, issue_rows and button_enabled read what
 * it stored. A button press goes out through request, which leaves the model unchanged and returns
 * a record for the caller to act on.
 */
#include "ui/basic_program_model.hpp"

#include <algorithm>
#include <array>

#include "defs/ui_language.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {

namespace {

// Indexed by basic_button_browse, basic_button_load and basic_button_stop, so the order here must
// follow those constants.
constexpr std::array<UiText, 3> button_texts = {UiText::basic_browse, UiText::basic_load, UiText::stop_typing};
constexpr std::array<UiText, 2> method_texts = {UiText::basic_mode_type, UiText::basic_mode_load};
// Same order as the basic_option_ constants: numbering, new, run, fast.
constexpr std::array<UiText, 4> option_texts = {UiText::basic_number_lines_from, UiText::basic_new_first,
                                                UiText::basic_run_when_done, UiText::basic_type_fast};

// Issue codes 0 to 8: the text with a line number and whether the detail fills a second
// placeholder.
struct IssueText {
  UiText id;
  bool detail;
};
// The row number is the numeric value of the issue's code, so a new or moved code needs its row in
// the same place.
constexpr std::array<IssueText, 9> issue_texts = {{
    {UiText::basic_error_syntax, false},
    {UiText::basic_error_character, true},
    {UiText::basic_error_escape, true},
    {UiText::basic_error_line_number, true},
    {UiText::basic_error_number, true},
    {UiText::basic_error_too_long, false},
    {UiText::basic_error_no_memory, false},
    {UiText::basic_error_not_at_prompt, false},
    {UiText::basic_error_stopped_taking_keys, false},
}};

template <std::size_t N>
std::string text_of(const std::array<UiText, N>& table, std::uint8_t index) {
  return index < table.size() ? std::string(ui_text(table[index])) : std::string();
}

}  // namespace

std::string basic_button_label(std::uint8_t button) { return text_of(button_texts, button); }
std::string basic_method_label(std::uint8_t method) { return text_of(method_texts, method); }
std::string basic_option_label(std::uint8_t option) { return text_of(option_texts, option); }

std::string basic_issue_text(const TypingIssue& issue) {
  const auto code = static_cast<std::size_t>(issue.code);
  // A code past the table gives an empty text instead of reading beyond its end.
  if (code >= issue_texts.size()) return {};
  // A line 0 is the NEW or RUN the loader added, not a line of the file.
  const bool added =
      issue.line == 0 && (issue.code == TypingIssueCode::syntax || issue.code == TypingIssueCode::no_response);
  if (added) return std::string(ui_text(UiText::basic_added_command_failed));
  const auto& row = issue_texts[code];
  if (row.detail) return format_text(ui_text(row.id), issue.line, issue.detail);
  return format_text(ui_text(row.id), issue.line);
}

std::uint32_t clamp_line_number(std::int64_t typed) {
  // Clamped while still 64 bits wide and signed, so the narrowing cannot wrap: -5 becomes 1 and
  // 123456 becomes 9999.
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(typed, basic_line_number_min, basic_line_number_max));
}

std::string BasicProgramModel::file_label() const {
  if (file_path.empty()) return std::string(ui_text(UiText::basic_none_chosen));
  // Either separator counts, whichever comes last: "C:\work/demo.bas" shows as "demo.bas".
  const auto cut = file_path.find_last_of("/\\");
  return cut == std::string::npos ? file_path : file_path.substr(cut + 1);
}

std::string BasicProgramModel::status_text() const {
  if (!has_basic) return std::string(ui_text(UiText::basic_no_basic));
  // Without a program the outcome and the line counts are not looked at, and issue_rows lists
  // nothing either.
  if (!status.program) return std::string(ui_text(UiText::basic_choose_file));
  // "of N lines": the total says the noun's number.
  const auto progress = [&](UiText many, UiText one) {
    return format_text(ui_text(number_form(status.lines_total, many, one)), status.lines_done, status.lines_total);
  };
  switch (status.outcome) {
    case TypingOutcome::none: return std::string(ui_text(UiText::basic_choose_file));
    case TypingOutcome::running: return progress(UiText::basic_typing, UiText::basic_typing_one_line);
    case TypingOutcome::done: return progress(UiText::basic_done, UiText::basic_done_one_line);
    case TypingOutcome::stopped: return progress(UiText::basic_stopped, UiText::basic_stopped_one_line);
    case TypingOutcome::failed: return std::string(ui_text(UiText::basic_failed));
  }
  // Reached when the outcome holds a number outside the cases above.
  return {};
}

std::vector<std::string> BasicProgramModel::issue_rows() const {
  std::vector<std::string> rows;
  if (!status.program) return rows;
  rows.reserve(status.issues.size());
  for (const auto& issue : status.issues) rows.push_back(basic_issue_text(issue));
  return rows;
}

bool BasicProgramModel::set_status(BasicProgramStatus&& view) {
  // The issues are taken out before the comparison, which is why they are consumed even when
  // nothing changed. They are compared on their own and put back after the rest of the status has
  // been moved in.
  auto issues = std::move(view.typing.issues);
  view.typing.issues.clear();
  // A change shows up only through the fields compared here; a field added to the status and left
  // out of this test would not refresh the window by itself.
  if (view.has_basic == has_basic && view.typing.outcome == status.outcome && view.typing.program == status.program &&
      view.typing.lines_done == status.lines_done && view.typing.lines_total == status.lines_total &&
      issues == status.issues) {
    return false;
  }
  has_basic = view.has_basic;
  status = std::move(view.typing);
  status.issues = std::move(issues);
  return true;
}

bool BasicProgramModel::button_enabled(std::uint8_t button) const {
  switch (button) {
    case basic_button_browse: return true;
    // Loading stays off while a run is in progress, so Load and Stop are not enabled together.
    case basic_button_load: return has_basic && !file_path.empty() && !running();
    case basic_button_stop: return running();
    default: return false;
  }
}

BasicProgramRequests BasicProgramModel::request(std::uint8_t button) const {
  BasicProgramRequests requests;
  // The enabled state is checked again here, so a press on a disabled or unknown button yields an
  // empty record.
  if (!button_enabled(button)) return requests;
  if (button == basic_button_browse) requests.browse = true;
  if (button == basic_button_stop) requests.stop = true;
  if (button == basic_button_load) {
    TypingOptions options;
    // Any method number other than the one for typing means loading into memory.
    options.method = typing() ? TypingMethod::type : TypingMethod::inject;
    options.new_program = clear_first;
    options.run = run_after;
    if (numbering) options.numbering = LineNumbering{start, step};
    // The tick for fast typing stays in the model when the method changes, but is sent only when
    // the program is typed.
    options.fast = fast && typing();
    // Only 1 selects stopping; every other number means skip, here and for syntax errors.
    options.on_unknown_char = on_unknown_char == 1 ? TypingErrorAction::stop : TypingErrorAction::skip;
    options.on_syntax_error = on_syntax_error == 1 ? TypingErrorAction::stop : TypingErrorAction::skip;
    BasicLoadRequest::assign(requests.load, BasicLoadRequest{file_path, options});
  }
  return requests;
}

}  // namespace plena::frontend
