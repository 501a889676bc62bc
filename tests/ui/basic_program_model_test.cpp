/*
 * Checks the texts and decisions behind loading a BASIC listing into a machine. The model takes
 * the state of the typing job through set_status and turns it into a status line and issue rows.
 * In the other direction, request turns a button number into things to do, depending on the chosen
 * file, the options and whether a job is running; merge joins the results of several calls. Labels
 * and messages are compared in Spanish, and no test here sets a language.
 */
#include "ui/basic_program_model.hpp"

#include <gtest/gtest.h>

namespace plena::frontend {
namespace {

TEST(BasicIssueText, TableOfCodes) {
  struct Case {
    TypingIssue issue;
    std::string_view expected;
  };
  const Case cases[] = {
      {{0, TypingIssueCode::syntax, ""}, "La orden agregada (NEW o RUN) falló."},
      {{12, TypingIssueCode::syntax, ""}, "Línea 12: la máquina la rechazó (error de sintaxis)"},
      {{0, TypingIssueCode::no_response, ""}, "La orden agregada (NEW o RUN) falló."},
      {{7, TypingIssueCode::no_response, ""}, "Línea 7: la máquina dejó de tomar las teclas"},
      {{3, TypingIssueCode::character, "{"}, "Línea 3: carácter que la máquina no tiene: {"},
      {{0, TypingIssueCode::character, "~"}, "Línea 0: carácter que la máquina no tiene: ~"},
      {{4, TypingIssueCode::line_number, "10000"}, "Línea 4: número de línea fuera de rango: 10000"},
      {{5, TypingIssueCode::line_too_long, ""}, "Línea 5: demasiado larga"},
      {{9, TypingIssueCode::memory, ""}, "El programa no entra en la memoria libre."},
      {{1, static_cast<TypingIssueCode>(9), "x"}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(basic_issue_text(c.issue), c.expected) << static_cast<int>(c.issue.code) << " " << c.issue.line;
  }
}

// Labels are looked up by number, and the first number past each set gives an empty text: 3 for
// buttons, 2 for methods, 4 for options.
TEST(BasicTexts, LabelsAndUnknownNumbers) {
  EXPECT_EQ(basic_button_label(0), "Examinar...");
  EXPECT_EQ(basic_button_label(2), "Detener tipeo");
  EXPECT_EQ(basic_button_label(3), "");
  EXPECT_EQ(basic_method_label(1), "Cargarlo en memoria (al instante, con la máquina en el BASIC)");
  EXPECT_EQ(basic_method_label(2), "");
  EXPECT_EQ(basic_option_label(3), "Tipear a velocidad máxima");
  EXPECT_EQ(basic_option_label(4), "");
}

// Both kinds of slash must split on every platform. On Linux std::filesystem treats a backslash as
// an ordinary character, so its filename() would return the whole first Windows path.
TEST(BasicProgramModel, FileLabel) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", "(ninguno elegido)"},
      {"C:\\listados\\juego.bas", "juego.bas"},
      {"/home/ana/prog.txt", "prog.txt"},
      {"suelto.bas", "suelto.bas"},
  };
  for (const auto& [path, label] : cases) {
    BasicProgramModel model;
    model.file_path = path;
    EXPECT_EQ(model.file_label(), label) << path;
  }
}

// The typed value is signed and 64 bits wide, so it reaches the clamp before any narrowing: -5
// becomes 1 instead of a huge unsigned number, and 12345 becomes 9999.
TEST(BasicProgramModel, LineNumbersClampIntoRange) {
  const std::pair<std::int64_t, std::uint32_t> cases[] = {{0, 1},     {-5, 1},      {1, 1},
                                                          {500, 500}, {9999, 9999}, {12345, 9999}};
  for (const auto& [typed, stored] : cases) EXPECT_EQ(clamp_line_number(typed), stored) << typed;
}

TEST(BasicProgramModel, StatusTextFollowsTheJob) {
  BasicProgramModel model;
  EXPECT_EQ(model.status_text(), "Esta máquina no tiene BASIC.");
  // Until this is set, the lack of a BASIC is the only thing the status text reports.
  model.has_basic = true;
  model.status.outcome = TypingOutcome::running;
  model.status.lines_done = 3;
  model.status.lines_total = 9;
  model.status.issues = {{2, TypingIssueCode::syntax, ""}};
  // A typing job that is not a program load says nothing of lines or issues.
  EXPECT_EQ(model.status_text(), "Elegí un archivo de texto con el listado.");
  EXPECT_TRUE(model.issue_rows().empty());
  model.status.program = true;
  const std::pair<TypingOutcome, std::string_view> cases[] = {
      {TypingOutcome::none, "Elegí un archivo de texto con el listado."},
      {TypingOutcome::running, "Tipeando: 3 de 9 líneas"},
      {TypingOutcome::done, "Listo: 3 de 9 líneas"},
      {TypingOutcome::stopped, "Detenido: 3 de 9 líneas"},
      {TypingOutcome::failed, "No se cargó nada."},
      {static_cast<TypingOutcome>(7), ""},
  };
  for (const auto& [outcome, text] : cases) {
    model.status.outcome = outcome;
    EXPECT_EQ(model.status_text(), text) << static_cast<int>(outcome);
  }
  // The loop leaves the model with an outcome outside the enumeration, and the row still appears:
  // rows depend on the job being a program load, not on how it ended.
  EXPECT_EQ(model.issue_rows(), std::vector<std::string>{"Línea 2: la máquina la rechazó (error de sintaxis)"});
}

// The return value tells whether anything differs from what the model holds. A change in one
// issue's detail is enough, and so is losing the BASIC while the typing status stays equal.
TEST(BasicProgramModel, SetStatusReportsOnlyChanges) {
  BasicProgramModel model;
  TypingStatus status;
  status.outcome = TypingOutcome::running;
  status.program = true;
  status.lines_total = 4;
  status.issues = {{1, TypingIssueCode::character, "@"}};
  BasicProgramStatus view{true, status};
  EXPECT_TRUE(model.set_status(std::move(view)));
  EXPECT_EQ(model.status, status);
  // Equal to the stored status, so the call reports no change; its contents are moved out all the
  // same, and a caller must not reuse them.
  BasicProgramStatus same{true, status};
  EXPECT_FALSE(model.set_status(std::move(same)));
  EXPECT_TRUE(same.typing.issues.empty());  // consumed either way
  status.issues[0].detail = "#";
  EXPECT_TRUE(model.set_status({true, status}));
  EXPECT_TRUE(model.set_status({false, status}));
  EXPECT_FALSE(model.has_basic);
}

TEST(BasicProgramModel, LoadRequestCarriesTheOptions) {
  BasicProgramModel model;
  model.has_basic = true;
  // Having a BASIC is not enough: without a file the load button yields an empty request.
  EXPECT_EQ(model.request(basic_button_load), BasicProgramRequests{});  // no file
  model.file_path = "/tmp/juego.bas";
  model.clear_first = true;
  model.fast = true;
  // The option is a plain number in the model and reaches the request as an action; 1 becomes
  // stop.
  model.on_unknown_char = 1;
  auto requests = model.request(basic_button_load);
  ASSERT_TRUE(requests.load);
  EXPECT_EQ(requests.load->file_path, "/tmp/juego.bas");
  EXPECT_TRUE(requests.load->options.new_program);
  EXPECT_FALSE(requests.load->options.run);
  EXPECT_TRUE(requests.load->options.fast);
  EXPECT_FALSE(requests.load->options.numbering);
  EXPECT_EQ(requests.load->options.on_unknown_char, TypingErrorAction::stop);

  // Loading into memory never types, so it never asks for speed, ticked box or not.
  model.method = 1;
  // Start and step travel only while numbering is on; before this the request's numbering was
  // empty.
  model.numbering = true;
  model.start = 100;
  model.step = 5;
  requests = model.request(basic_button_load);
  ASSERT_TRUE(requests.load);
  EXPECT_EQ(requests.load->options.method, TypingMethod::inject);
  EXPECT_FALSE(requests.load->options.fast);
  EXPECT_EQ(requests.load->options.numbering, (LineNumbering{100, 5}));

  // Load and stop exclude each other: a running job accepts only the stop, and once it is done the
  // stop yields nothing. Browsing still works after the job, and an unknown button gives an empty
  // request.
  model.status.outcome = TypingOutcome::running;
  EXPECT_FALSE(model.request(basic_button_load).load);
  EXPECT_TRUE(model.request(basic_button_stop).stop);
  model.status.outcome = TypingOutcome::done;
  EXPECT_FALSE(model.request(basic_button_stop).stop);
  EXPECT_TRUE(model.request(basic_button_browse).browse);
  EXPECT_EQ(model.request(9), BasicProgramRequests{});
  model.has_basic = false;
  EXPECT_FALSE(model.request(basic_button_load).load);
}

// A later load replaces the earlier one whole, options included, while flags once set stay set.
TEST(BasicProgramRequests, MergeKeepsTheLaterLoadAndOrsFlags) {
  BasicProgramRequests into;
  into.browse = true;
  into.load = BasicLoadRequest{"a.bas", {}};
  BasicProgramRequests newer;
  newer.stop = true;
  newer.load = BasicLoadRequest{"b.bas", {}};
  newer.load->options.run = true;
  into.merge(std::move(newer));
  EXPECT_TRUE(into.browse);
  EXPECT_TRUE(into.stop);
  EXPECT_FALSE(into.closed);
  ASSERT_TRUE(into.load);
  EXPECT_EQ(into.load->file_path, "b.bas");
  EXPECT_TRUE(into.load->options.run);

  // A request without a load must not wipe the one already waiting, so "b.bas" survives this
  // merge.
  BasicProgramRequests nothing;
  nothing.closed = true;
  into.merge(std::move(nothing));
  EXPECT_EQ(into.load->file_path, "b.bas");
  EXPECT_TRUE(into.closed);

  // Covers the case where there is no earlier load to overwrite: the optional has to be filled,
  // not assigned through.
  std::optional<BasicLoadRequest> empty;
  BasicLoadRequest::assign(empty, BasicLoadRequest{"c.bas", {}});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->file_path, "c.bas");
}

}  // namespace
}  // namespace plena::frontend
