/*
 * Checks the JSON form of the typing options and of the typing status in both directions. Writing
 * gives every member, even those at their defaults, while reading fills absent members with
 * defaults and stops at the first bad one. The exact texts matter because the error names the
 * member and quotes the refused value.
 */
#include <gtest/gtest.h>

#include <string>

#include "devices/typing_options.hpp"
#include "devices/typing_status.hpp"

namespace plena {
namespace {

using nlohmann::json;

TEST(TypingOptionsJson, WrittenWithEveryMember) {
  // The JSON library keeps object members sorted by name, so the dump is alphabetical whatever
  // order the writer sets them in. No numbering is written as null, not left out.
  EXPECT_EQ(write_typing_options(TypingOptions{}).dump(),
            R"({"fast":false,"method":"type","new":false,"numbering":null,"on_syntax_error":"skip",)"
            R"("on_unknown_char":"skip","run":false})");
  TypingOptions options;
  options.method = TypingMethod::inject;
  options.new_program = true;
  options.run = true;
  options.fast = true;
  options.numbering = LineNumbering{10, 5};
  options.on_unknown_char = TypingErrorAction::stop;
  options.on_syntax_error = TypingErrorAction::stop;
  EXPECT_EQ(write_typing_options(options).dump(),
            R"({"fast":true,"method":"inject","new":true,"numbering":{"start":10,"step":5},)"
            R"("on_syntax_error":"stop","on_unknown_char":"stop","run":true})");
  EXPECT_EQ(read_typing_options(write_typing_options(options)), options);
}

TEST(TypingOptionsJson, ReadWithDefaultsAndTheFirstBadMember) {
  EXPECT_EQ(read_typing_options(json::object()), TypingOptions{});
  // Unknown members such as x are ignored, and null for numbering reads the same as leaving it
  // out.
  const auto numbered = read_typing_options(json::parse(R"({"numbering":{"start":10,"step":10,"x":1}})"));
  ASSERT_TRUE(numbered);
  EXPECT_EQ(numbered->numbering, (LineNumbering{10, 10}));
  EXPECT_EQ(read_typing_options(json::parse(R"({"numbering":null})"))->numbering, std::nullopt);

  // When two members are bad, the reader's own order decides: method is reported although new
  // comes first in the text. Numbering is refused as a whole, so the message quotes the entire
  // object. It needs both start and step as whole numbers; a start of 0 and a step of 65536 are
  // out of range.
  const struct {
    const char* text;
    const char* error;
  } refused[] = {
      {R"([])", "las opciones deben ser un objeto"},
      {R"({"method":"TYPE"})", R"(method: valor no valido: "TYPE")"},
      {R"({"new":3,"method":"x"})", R"(method: valor no valido: "x")"},
      {R"({"run":"yes"})", R"(run: valor no valido: "yes")"},
      {R"({"on_syntax_error":"skip","on_unknown_char":"halt"})", R"(on_unknown_char: valor no valido: "halt")"},
      {R"({"numbering":{"start":0,"step":10}})", R"(numbering: valor no valido: {"start":0,"step":10})"},
      {R"({"numbering":{"start":10}})", R"(numbering: valor no valido: {"start":10})"},
      {R"({"numbering":{"start":10,"step":65536}})", R"(numbering: valor no valido: {"start":10,"step":65536})"},
      {R"({"numbering":{"start":1.5,"step":1}})", R"(numbering: valor no valido: {"start":1.5,"step":1})"},
      {R"({"numbering":{"start":-1,"step":1}})", R"(numbering: valor no valido: {"start":-1,"step":1})"},
  };
  for (const auto& c : refused) {
    const auto read = read_typing_options(json::parse(c.text));
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error(), c.error);
  }
}

TEST(TypingStatusJson, RoundTripWithEveryMember) {
  TypingStatus status;
  status.outcome = TypingOutcome::stopped;
  status.program = true;
  status.lines_done = 3;
  status.lines_total = 7;
  status.keys_unread = 2;
  status.unheard = true;
  status.issues = {{4, TypingIssueCode::syntax, ""}, {0, TypingIssueCode::no_response, "x"}};
  const json written = write_typing_status(status);
  EXPECT_EQ(written.dump(),
            R"({"issues":[{"code":"syntax","detail":"","line":4},{"code":"no_response","detail":"x","line":0}],)"
            R"("keys_unread":2,"lines_done":3,"lines_total":7,"outcome":"stopped","program":true,"unheard":true})");
  EXPECT_EQ(read_typing_status(written), status);
  // An empty object is a valid status with each member at its default.
  EXPECT_EQ(read_typing_status(json::object()), TypingStatus{});
}

TEST(TypingStatusJson, RefusedWithTheFirstBadMember) {
  // The order of checks shows here too: lines_done comes before lines_total, and program before
  // issues. Unlike numbering in the options, issues may not be null. In a problem only code is
  // required, so {"code":"syntax"} passes and the list fails at its second entry. Errors inside
  // the list carry the prefix issues: before the member's name.
  const struct {
    const char* text;
    const char* error;
  } refused[] = {
      {R"("done")", "el estado del tipeo debe ser un objeto"},
      {R"({"outcome":"finished"})", R"(outcome: valor no valido: "finished")"},
      {R"({"lines_total":-2,"lines_done":-1})", "lines_done: valor no valido: -1"},
      {R"({"lines_done":1.5})", "lines_done: valor no valido: 1.5"},
      {R"({"keys_unread":"1"})", R"(keys_unread: valor no valido: "1")"},
      {R"({"unheard":1})", "unheard: valor no valido: 1"},
      {R"({"program":1,"issues":5})", "program: valor no valido: 1"},
      {R"({"issues":null})", "issues: debe ser una lista"},
      {R"({"issues":[{"line":1}]})", "issues: cada problema debe ser un objeto con code"},
      {R"({"issues":[3]})", "issues: cada problema debe ser un objeto con code"},
      {R"({"issues":[{"code":"syntax","detail":5}]})", "issues: detail: valor no valido: 5"},
      {R"({"issues":[{"code":"typo","line":-1}]})", "issues: line: valor no valido: -1"},
      {R"({"issues":[{"code":"syntax"},{"code":"oops"}]})", R"(issues: code: valor no valido: "oops")"},
  };
  for (const auto& c : refused) {
    // The texts are valid JSON, so a refusal comes from the reader and not from the parser; "done"
    // is a JSON string where an object is expected.
    const auto read = read_typing_status(json::parse(c.text));
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error(), c.error);
  }
}

}  // namespace
}  // namespace plena
