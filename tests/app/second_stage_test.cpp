/*
 * Calls run_program in-process with an Options value and checks the exit code, output text and log
 * messages that come back.
 */
#include "app/run_program.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.hpp"

namespace plena::cli {
namespace {

struct Outcome {
  int code = -1;
  std::string out;
  std::vector<std::pair<LogLevel, std::string>> log;
};

Outcome run(Options options) {
  test::TempDir dir;
  // Replaces any datadir the caller set; the directory lives only as long as this call, so Outcome
  // keeps no path into it.
  options.datadir = dir.path();
  Outcome result;
  // The text is copied because a string_view does not own its characters.
  Logger logger{[&result](LogLevel level, std::string_view text) { result.log.emplace_back(level, std::string(text)); },
                LogLevel::info};
  std::ostringstream out;
  result.code = run_program(options, logger, out);
  result.out = out.str();
  return result;
}

TEST(SecondStage, WithoutArgumentsTheWindowOpensOnTheChooser) {
  // No video driver by that name: the window road is taken and fails at its start.
  setenv("SDL_VIDEO_DRIVER", "nonexistent", 1);
  const Outcome r = run(Options{});
  // Cleared before the checks, since a failed ASSERT returns early and would leave the variable
  // set for later tests in this process.
  unsetenv("SDL_VIDEO_DRIVER");
  EXPECT_EQ(r.code, 8);
  EXPECT_TRUE(r.out.empty());
  ASSERT_FALSE(r.log.empty());
  EXPECT_EQ(r.log.back().first, LogLevel::error);
  EXPECT_TRUE(r.log.back().second.starts_with("no se pudo iniciar SDL3: ") ||
              r.log.back().second == "esta compilacion no tiene ventana: use -headless o los comandos de listado")
      << r.log.back().second;
}

TEST(SecondStage, TooManyArgumentsAfterTheMachineIsACommandLineError) {
  Options options;
  options.machine = "test-pattern";
  // With the machine already chosen, a.tap is accepted and b.tap is the one reported as surplus.
  options.positionals = {"a.tap", "b.tap"};
  const Outcome r = run(options);
  EXPECT_EQ(r.code, 1);
  ASSERT_FALSE(r.log.empty());
  EXPECT_EQ(r.log.back().second, "demasiados argumentos: b.tap (la maquina ya se eligio con -machine)");
}

}  // namespace
}  // namespace plena::cli
