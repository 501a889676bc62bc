#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace plena {

enum class TypingOutcome : std::uint8_t { none = 0, running = 1, done = 2, stopped = 3, failed = 4 };

enum class TypingIssueCode : std::uint8_t {
  syntax = 0,
  character = 1,
  escape = 2,
  line_number = 3,
  number = 4,
  line_too_long = 5,
  memory = 6,
  not_at_prompt = 7,
  no_response = 8,
};

struct TypingIssue {
  std::uint64_t line = 0;  // 1-based line of the source text, 0 for none
  TypingIssueCode code = TypingIssueCode::syntax;
  std::string detail;
  bool operator==(const TypingIssue&) const = default;
};

// Progress of the last typing or BASIC-load job; its JSON form crosses the core interface.
struct TypingStatus {
  TypingOutcome outcome = TypingOutcome::none;
  bool program = false;
  std::uint64_t lines_done = 0;
  std::uint64_t lines_total = 0;
  std::vector<TypingIssue> issues;
  // Keys of a text pressed for a program that read none of them (absent in older JSON: 0).
  std::uint64_t keys_unread = 0;
  // The key the text waits on has waited a while with nothing reading the keyboard in a way
  // the typing knows, and the machine not at work with a medium: a host that types for a
  // person may press it as the person pressed it (absent in older JSON: false).
  bool unheard = false;
  bool operator==(const TypingStatus&) const = default;
};

// Every member written, keys_unread only when some and unheard only when set (as older builds wrote it otherwise); the
// cores send it compact.
nlohmann::json write_typing_status(const TypingStatus& status);

// The first bad member of outcome, program, lines_done, lines_total, keys_unread, unheard is the error; then the
// issues, read up to the first bad element.
std::expected<TypingStatus, std::string> read_typing_status(const nlohmann::json& value);

}  // namespace plena
