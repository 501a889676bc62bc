#include "ui/basic_program_model.hpp"

#include <algorithm>
#include <array>

#include "defs/ui_language.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {

namespace {

constexpr std::array<std::uint64_t, 3> button_texts = {311, 324, 24};
constexpr std::array<std::uint64_t, 2> method_texts = {312, 313};
constexpr std::array<std::uint64_t, 4> option_texts = {314, 316, 317, 318};

constexpr std::uint64_t text_none_chosen = 310;
constexpr std::uint64_t text_choose_file = 326;
constexpr std::uint64_t text_typing = 327;
constexpr std::uint64_t text_done = 328;
constexpr std::uint64_t text_stopped = 329;
constexpr std::uint64_t text_failed = 330;
constexpr std::uint64_t text_no_basic = 331;
constexpr std::uint64_t text_added_command = 341;

// Issue codes 0 to 8: the text with a line number (332 to 340) and whether the detail
// fills a second placeholder.
struct IssueText {
  std::uint64_t id;
  bool detail;
};
constexpr std::array<IssueText, 9> issue_texts = {{
    {332, false},
    {333, true},
    {334, true},
    {335, true},
    {336, true},
    {337, false},
    {338, false},
    {339, false},
    {340, false},
}};

template <std::size_t N>
std::string text_of(const std::array<std::uint64_t, N>& table, std::uint8_t index) {
  return index < table.size() ? std::string(ui_text(table[index])) : std::string();
}

}  // namespace

std::string basic_button_label(std::uint8_t button) { return text_of(button_texts, button); }
std::string basic_method_label(std::uint8_t method) { return text_of(method_texts, method); }
std::string basic_option_label(std::uint8_t option) { return text_of(option_texts, option); }

std::string basic_issue_text(const TypingIssue& issue) {
  const auto code = static_cast<std::size_t>(issue.code);
  if (code >= issue_texts.size()) return {};
  // A line 0 is the NEW or RUN the loader added, not a line of the file.
  const bool added = issue.line == 0 &&
                     (issue.code == TypingIssueCode::syntax || issue.code == TypingIssueCode::no_response);
  if (added) return std::string(ui_text(text_added_command));
  const auto& row = issue_texts[code];
  if (row.detail) return format_text(ui_text(row.id), issue.line, issue.detail);
  return format_text(ui_text(row.id), issue.line);
}

std::uint32_t clamp_line_number(std::int64_t typed) {
  return static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(typed, basic_line_number_min, basic_line_number_max));
}

std::string BasicProgramModel::file_label() const {
  if (file_path.empty()) return std::string(ui_text(text_none_chosen));
  const auto cut = file_path.find_last_of("/\\");
  return cut == std::string::npos ? file_path : file_path.substr(cut + 1);
}

std::string BasicProgramModel::status_text() const {
  if (!has_basic) return std::string(ui_text(text_no_basic));
  if (!status.program) return std::string(ui_text(text_choose_file));
  const auto progress = [&](std::uint64_t id) { return format_text(ui_text(id), status.lines_done, status.lines_total); };
  switch (status.outcome) {
    case TypingOutcome::none:
      return std::string(ui_text(text_choose_file));
    case TypingOutcome::running:
      return progress(text_typing);
    case TypingOutcome::done:
      return progress(text_done);
    case TypingOutcome::stopped:
      return progress(text_stopped);
    case TypingOutcome::failed:
      return std::string(ui_text(text_failed));
  }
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
  auto issues = std::move(view.typing.issues);
  view.typing.issues.clear();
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
    case basic_button_browse:
      return true;
    case basic_button_load:
      return has_basic && !file_path.empty() && !running();
    case basic_button_stop:
      return running();
    default:
      return false;
  }
}

BasicProgramRequests BasicProgramModel::request(std::uint8_t button) const {
  BasicProgramRequests requests;
  if (!button_enabled(button)) return requests;
  if (button == basic_button_browse) requests.browse = true;
  if (button == basic_button_stop) requests.stop = true;
  if (button == basic_button_load) {
    TypingOptions options;
    options.method = typing() ? TypingMethod::type : TypingMethod::inject;
    options.new_program = clear_first;
    options.run = run_after;
    if (numbering) options.numbering = LineNumbering{start, step};
    options.fast = fast && typing();
    options.on_unknown_char = on_unknown_char == 1 ? TypingErrorAction::stop : TypingErrorAction::skip;
    options.on_syntax_error = on_syntax_error == 1 ? TypingErrorAction::stop : TypingErrorAction::skip;
    BasicLoadRequest::assign(requests.load, BasicLoadRequest{file_path, options});
  }
  return requests;
}

}  // namespace plena::frontend
