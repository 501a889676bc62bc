/*
 * Calls run_program inside the test process with a string stream and a recording logger, and
 * checks the exit code, the text written and the log lines. The informational commands should
 * succeed; a stream that has failed and one that throws should each give their own exit code and a
 * single logged error.
 */
#include "app/run_program.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "app/usage.hpp"

namespace plena::cli {
namespace {

// What one call leaves behind: its exit code, its output and its log lines with their levels.
struct Answer {
  int code;
  std::string out;
  std::vector<std::pair<LogLevel, std::string>> log;
};

// The logger keeps a reference to the vector, so the vector has to outlive it.
Logger capturing(std::vector<std::pair<LogLevel, std::string>>& log) {
  return Logger{[&log](LogLevel level, std::string_view text) { log.emplace_back(level, std::string(text)); },
                LogLevel::info};
}

Answer run(std::optional<OptionId> command) {
  Options options;
  options.command = command;
  Answer r;
  Logger logger = capturing(r.log);
  std::ostringstream out;
  r.code = run_program(options, logger, out);
  r.out = out.str();
  return r;
}

TEST(RunProgram, InformationalCommands) {
  const Answer version = run(OptionId::version);
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "plenumbra 0.1.0\n");
  EXPECT_TRUE(version.log.empty());

  const Answer help = run(OptionId::help);
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out, short_help_text());

  const Answer usage = run(OptionId::showusage);
  EXPECT_EQ(usage.code, 0);
  EXPECT_EQ(usage.out, print_usage());
  EXPECT_TRUE(usage.log.empty());
}

TEST(RunProgram, FailedOutputStreamGivesSeven) {
  Options options;
  options.command = OptionId::version;
  std::vector<std::pair<LogLevel, std::string>> log;
  Logger logger = capturing(log);
  std::ostringstream out;
  // Set before the call, so every write is ignored without an exception and only the stream's
  // state tells of the failure.
  out.setstate(std::ios::failbit);
  EXPECT_EQ(run_program(options, logger, out), 7);
  // The user learns why nothing came out, as after a listing.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], std::pair(LogLevel::error, std::string("no se pudo escribir la salida: error de escritura")));
}

// A stream that reports its failures by throwing stands for any callee that throws.
TEST(RunProgram, ExceptionBecomesInternalError) {
  // Refuses every character, so the first write to the stream sets badbit.
  struct Broken : std::streambuf {
    int overflow(int) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
  } broken;
  std::ostream out(&broken);
  // With this mask the failed write throws from inside run_program, which has to turn the
  // exception into code 6 instead of letting it out.
  out.exceptions(std::ios::badbit | std::ios::failbit);
  Options options;
  options.command = OptionId::help;
  std::vector<std::pair<LogLevel, std::string>> log;
  Logger logger = capturing(log);
  EXPECT_EQ(run_program(options, logger, out), 6);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].first, LogLevel::error);
  // Only the start is compared, because the rest is the exception's own text and differs between
  // standard libraries.
  EXPECT_EQ(log[0].second.rfind("error interno: ", 0), 0u) << log[0].second;
}

}  // namespace
}  // namespace plena::cli
