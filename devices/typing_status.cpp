/*
 * Converts the progress record of a typing job to JSON and back, with outcome and issue codes
 * spelled as words. Reading goes in two stages: the plain members share one error holder that is
 * checked once, and only then is the issue list read, each element with a holder of its own. Any
 * failure discards the whole record.
 */
#include "devices/typing_status.hpp"

#include <array>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "devices/devices_messages.hpp"
#include "devices/typing_words.hpp"

namespace plena {

namespace {

// Both tables are indexed by the numeric enum values, so a new code needs its word at the same
// position.
constexpr std::array<std::string_view, 5> outcome_words{"none", "running", "done", "stopped", "failed"};
constexpr std::array<std::string_view, 9> issue_words{
    "syntax", "character", "escape", "line_number", "number", "line_too_long", "memory", "not_at_prompt", "no_response",
};

// A value past the table falls back to its first word instead of reading out of bounds: an issue
// code of 9 would be written as "syntax".
template <std::size_t N>
std::string_view word(const std::array<std::string_view, N>& words, std::uint8_t value) {
  return value < N ? words[value] : words[0];
}

// A missing or bad member leaves `out` as it was, so the record's default stands.
void read_count(const nlohmann::json& object, std::string_view key, std::uint64_t& out, FirstBadMember& bad) {
  const nlohmann::json* member = find_member(object, key);
  if (member == nullptr) return;
  if (const auto n = unsigned_value(*member)) {
    out = *n;
  } else {
    bad.note(key, *member);
  }
}

// The caller must have checked that the element is an object with a "code", because the lookup
// below is dereferenced without a null test. Line and detail are optional.
std::expected<TypingIssue, std::string> read_issue(const nlohmann::json& element) {
  TypingIssue issue;
  FirstBadMember bad;
  read_count(element, "line", issue.line, bad);
  const nlohmann::json& code = *find_member(element, "code");
  if (const auto index = word_index(code, issue_words)) {
    issue.code = static_cast<TypingIssueCode>(*index);
  } else {
    bad.note("code", code);
  }
  if (const nlohmann::json* detail = find_member(element, "detail")) {
    if (detail->is_string()) {
      issue.detail = detail->get<std::string>();
    } else {
      bad.note("detail", *detail);
    }
  }
  // The member's message is wrapped in the issue message, which tells it apart from an error in
  // the status's own members.
  if (bad.error) return std::unexpected(fmt::format(fmt::runtime(devices_msg::issue_error), *bad.error));
  return issue;
}

}  // namespace

nlohmann::json write_typing_status(const TypingStatus& status) {
  nlohmann::json issues = nlohmann::json::array();
  for (const TypingIssue& issue : status.issues) {
    issues.push_back({{"line", issue.line},
                      {"code", word(issue_words, static_cast<std::uint8_t>(issue.code))},
                      {"detail", issue.detail}});
  }
  nlohmann::json json = nlohmann::json::object();
  json["outcome"] = word(outcome_words, static_cast<std::uint8_t>(status.outcome));
  json["program"] = status.program;
  json["lines_done"] = status.lines_done;
  json["lines_total"] = status.lines_total;
  // Leaving these two out loses nothing, since the reader's defaults are the same 0 and false.
  if (status.keys_unread != 0) json["keys_unread"] = status.keys_unread;
  if (status.unheard) json["unheard"] = true;
  json["issues"] = std::move(issues);
  return json;
}

std::expected<TypingStatus, std::string> read_typing_status(const nlohmann::json& value) {
  if (!value.is_object()) return std::unexpected(std::string(devices_msg::status_not_object));
  TypingStatus status;
  FirstBadMember bad;
  if (const nlohmann::json* outcome = find_member(value, "outcome")) {
    if (const auto index = word_index(*outcome, outcome_words)) {
      status.outcome = static_cast<TypingOutcome>(*index);
    } else {
      bad.note("outcome", *outcome);
    }
  }
  read_flag(value, "program", status.program, bad);
  read_count(value, "lines_done", status.lines_done, bad);
  read_count(value, "lines_total", status.lines_total, bad);
  read_count(value, "keys_unread", status.keys_unread, bad);
  read_flag(value, "unheard", status.unheard, bad);
  if (bad.error) return std::unexpected(std::move(*bad.error));

  const nlohmann::json* issues = find_member(value, "issues");
  // A status without a list is valid and has no issues, but a null or any other non-array value is
  // refused.
  if (issues == nullptr) return status;
  if (!issues->is_array()) return std::unexpected(std::string(devices_msg::issues_not_list));
  for (const nlohmann::json& element : *issues) {
    if (!element.is_object() || !element.contains("code")) {
      return std::unexpected(std::string(devices_msg::issue_without_code));
    }
    auto issue = read_issue(element);
    if (!issue) return std::unexpected(std::move(issue.error()));
    status.issues.push_back(std::move(*issue));
  }
  return status;
}

}  // namespace plena
