/*
 * Drives the state behind a window that loads BASIC programs, with no real window involved. Typed
 * text and clicks enter by control id and change the model, status reports enter through update(),
 * and basic_enabling() derives from the model which controls are usable. What the user asks for
 * gathers in the state until take() hands it over and leaves it empty. The issue list has its own
 * path, which tells when its rows must be written again.
 */
#include "frontend/win32/basic_window_plan.hpp"

#include <gtest/gtest.h>

namespace plena::frontend::win32 {
namespace {

// Numbers outside 1 to 9999 are clamped, while text that is not purely digits, or does not fit a
// signed 64-bit number, yields nothing. So "12345" becomes 9999, but "12a" gives no value at all
// rather than 12.
TEST(BasicWindow, NumberingFieldsTakeOnlyPlainDecimals) {
  const std::pair<std::string_view, std::optional<std::uint32_t>> cases[] = {
      {"0", 1u},
      {"1", 1u},
      {"250", 250u},
      {"12345", 9999u},
      {"9223372036854775807", 9999u},  // the largest that fits in 64 bits
      {"", std::nullopt},
      {"12a", std::nullopt},
      {"-5", std::nullopt},
      {" 10", std::nullopt},
      {"9223372036854775808", std::nullopt},
      {"12345678901234567890", std::nullopt},  // 20 digits
  };
  for (const auto& [typed, value] : cases) EXPECT_EQ(parse_line_number(typed), value) << "\"" << typed << "\"";

  BasicWindowState state;
  state.typed(basic_start_id, "0");
  state.typed(basic_step_id, "12345");
  EXPECT_EQ(state.model.start, 1u);
  EXPECT_EQ(state.model.step, 9999u);
  // Rejected text must leave the last good value alone. Start is 1 here, from the clamped "0", and
  // not its default of 10, so a fall back to the default would show.
  for (const std::string_view rejected : {"", "12a", "12345678901234567890"}) state.typed(basic_start_id, rejected);
  EXPECT_EQ(state.model.start, 1u);
  // Losing the focus shows the value in force, clamped or kept.
  EXPECT_EQ(state.field_text(basic_start_id), "1");
  EXPECT_EQ(state.field_text(basic_step_id), "9999");
}

// The second flag follows the numbering box whatever the method, while the first and third go off
// when loading into memory.
TEST(BasicWindow, LoadingIntoMemoryDisablesTheTypingChoicesButKeepsThem) {
  BasicWindowState state;
  EXPECT_EQ(basic_enabling(state.model), (BasicEnabling{true, false, true, false, false}));
  state.clicked(basic_fast_id, true);
  state.clicked(basic_syntax_stop_id, false);
  state.clicked(basic_numbering_id, true);
  state.clicked(basic_method_memory_id, false);
  EXPECT_EQ(state.model.method, 1);
  EXPECT_EQ(basic_enabling(state.model), (BasicEnabling{false, true, false, false, false}));
  EXPECT_TRUE(state.model.fast);
  EXPECT_EQ(state.model.on_syntax_error, 1);
  state.clicked(basic_method_type_id, false);
  EXPECT_EQ(basic_enabling(state.model), (BasicEnabling{true, true, true, false, false}));
  // The boxes follow their new state; the radios their own id.
  const std::tuple<int, bool, bool BasicProgramModel::*> boxes[] = {
      {basic_new_id, true, &BasicProgramModel::clear_first},
      {basic_run_id, true, &BasicProgramModel::run_after},
      {basic_numbering_id, false, &BasicProgramModel::numbering},
  };
  for (const auto& [id, checked, field] : boxes) {
    state.clicked(id, checked);
    EXPECT_EQ(state.model.*field, checked) << id;
  }
  state.clicked(basic_unknown_stop_id, false);
  EXPECT_EQ(state.model.on_unknown_char, 1);
  state.clicked(basic_unknown_skip_id, true);
  EXPECT_EQ(state.model.on_unknown_char, 0);
}

// Only the outcome and the issues vary, so two calls with the same arguments give equal statuses.
// The issue test needs that to show that a repeated update changes nothing.
BasicProgramStatus typing(TypingOutcome outcome, std::vector<TypingIssue> issues = {}) {
  BasicProgramStatus status;
  status.has_basic = true;
  status.typing.program = true;
  status.typing.outcome = outcome;
  status.typing.lines_total = 3;
  status.typing.issues = std::move(issues);
  return status;
}

TEST(BasicWindow, LoadNeedsAPathBasicAndNoJob) {
  BasicWindowState state;
  state.load();
  EXPECT_EQ(state.take(), BasicProgramRequests{});
  state.model.file_path = "C:\\juegos\\uno.bas";
  state.load();  // no BASIC yet
  EXPECT_EQ(state.take(), BasicProgramRequests{});
  // BASIC is the last condition missing, and the Loads refused before it have left no request
  // behind that could fire now.
  EXPECT_TRUE(state.update(typing(TypingOutcome::none)));
  EXPECT_TRUE(basic_enabling(state.model).load);

  // Two Loads before the requests are taken leave the last one.
  state.load();
  state.model.file_path = "C:\\juegos\\dos.bas";
  state.model.run_after = true;
  state.load();
  BasicProgramRequests taken = state.take();
  ASSERT_TRUE(taken.load);
  EXPECT_EQ(taken.load->file_path, "C:\\juegos\\dos.bas");
  EXPECT_TRUE(taken.load->options.run);
  EXPECT_EQ(state.take(), BasicProgramRequests{});

  EXPECT_TRUE(state.update(typing(TypingOutcome::running)));
  EXPECT_EQ(basic_enabling(state.model), (BasicEnabling{true, false, true, false, true}));
  // This call does not pass through the greyed button, so load() itself has to refuse while a job
  // runs. Stop and Browse still get through and come out of the same take.
  state.load();  // Enter while typing
  state.clicked(basic_stop_id, false);
  state.clicked(basic_browse_id, false);
  taken = state.take();
  EXPECT_FALSE(taken.load);
  EXPECT_TRUE(taken.stop);
  EXPECT_TRUE(taken.browse);
  EXPECT_FALSE(taken.closed);
}

// A missing result means leave the list as it is, and an empty vector means clear it. Mixing up
// the two would leave old issues on show or redraw for nothing.
TEST(BasicWindow, IssuesAreRewrittenOnlyWhenTheirTextsChange) {
  BasicWindowState state;
  state.opened();
  EXPECT_EQ(state.issue_rows_to_write(), std::nullopt);  // a fresh empty list stays empty
  const std::vector<TypingIssue> one = {{4, TypingIssueCode::line_too_long, ""}};
  ASSERT_TRUE(state.update(typing(TypingOutcome::running, one)));
  const auto rows = state.issue_rows_to_write();
  ASSERT_TRUE(rows);
  EXPECT_EQ(*rows, std::vector<std::string>{"Línea 4: demasiado larga"});
  // The same status again refreshes nothing; a moved line count refreshes the status text
  // but leaves the list alone.
  EXPECT_FALSE(state.update(typing(TypingOutcome::running, one)));
  BasicProgramStatus progressed = typing(TypingOutcome::running, one);
  progressed.typing.lines_done = 2;
  EXPECT_TRUE(state.update(std::move(progressed)));
  EXPECT_EQ(state.issue_rows_to_write(), std::nullopt);
  // Reopening writes the list afresh.
  state.closed();
  EXPECT_FALSE(state.model.open);
  EXPECT_TRUE(state.take().closed);
  state.opened();
  EXPECT_TRUE(state.model.open);
  EXPECT_EQ(state.issue_rows_to_write(), rows);
  ASSERT_TRUE(state.update(typing(TypingOutcome::done)));
  EXPECT_EQ(state.issue_rows_to_write(), std::vector<std::string>{});
}

TEST(BasicWindow, OptionsSurviveReopening) {
  BasicWindowState state;
  EXPECT_FALSE(state.model.numbering);
  EXPECT_EQ(state.model.start, 10u);
  EXPECT_EQ(state.model.step, 10u);
  state.opened();
  state.model.file_path = "/juegos/tres.bas";
  state.clicked(basic_method_memory_id, false);
  // The step is stored although the numbering box is still off.
  state.typed(basic_step_id, "5");
  state.closed();
  state.opened();
  EXPECT_EQ(state.model.file_path, "/juegos/tres.bas");
  EXPECT_EQ(state.model.method, 1);
  EXPECT_EQ(state.model.step, 5u);
}

}  // namespace
}  // namespace plena::frontend::win32
