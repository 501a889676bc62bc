#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devices/typing_status.hpp"
#include "ui/tool_window_records.hpp"

namespace plena::frontend {

inline constexpr std::uint8_t basic_button_browse = 0;
inline constexpr std::uint8_t basic_button_load = 1;
inline constexpr std::uint8_t basic_button_stop = 2;

inline constexpr std::uint8_t basic_option_numbering = 0;
inline constexpr std::uint8_t basic_option_new = 1;
inline constexpr std::uint8_t basic_option_run = 2;
inline constexpr std::uint8_t basic_option_fast = 3;

inline constexpr std::uint32_t basic_line_number_min = 1;
inline constexpr std::uint32_t basic_line_number_max = 9999;

// The texts of the BASIC program windows in the current interface language; empty for a
// number that names nothing.
std::string basic_button_label(std::uint8_t button);
std::string basic_method_label(std::uint8_t method);
std::string basic_option_label(std::uint8_t option);
std::string basic_issue_text(const TypingIssue& issue);

// A numbering field as the user typed it, brought into the range line numbers take.
std::uint32_t clamp_line_number(std::int64_t typed);

// What both BASIC program windows show and edit; they differ only in how they draw it.
struct BasicProgramModel {
  bool has_basic = false;
  TypingStatus status;
  std::uint8_t method = 0;  // TypingMethod
  bool clear_first = false;
  bool run_after = false;
  bool fast = false;
  std::uint8_t on_unknown_char = 0;  // TypingErrorAction
  std::uint8_t on_syntax_error = 0;
  bool numbering = false;
  std::uint32_t start = 10;
  std::uint32_t step = 10;
  std::string file_path;  // UTF-8
  bool open = false;
  bool focus_request = false;

  std::string file_label() const;
  std::string status_text() const;
  std::vector<std::string> issue_rows() const;
  // False, changing nothing, when the view equals what is shown; the view's issues are
  // consumed either way.
  bool set_status(BasicProgramStatus&& view);
  bool button_enabled(std::uint8_t button) const;
  BasicProgramRequests request(std::uint8_t button) const;
  // Loading into memory skips the typist, so speed and rejected lines do not apply.
  bool typing() const { return method == static_cast<std::uint8_t>(TypingMethod::type); }
  bool running() const { return status.outcome == TypingOutcome::running; }
};

}  // namespace plena::frontend
