#include "app/run_program.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace plena::cli {
namespace {

// Until the catalogue exists every command but the three informational ones is refused.
TEST(RunProgram, EverythingElseWaitsForTheCatalogue) {
  for (const std::optional<OptionId> command : {std::optional<OptionId>(), std::optional(OptionId::listfull)}) {
    Options options;
    options.command = command;
    std::vector<std::pair<LogLevel, std::string>> log;
    Logger logger{[&log](LogLevel level, std::string_view text) { log.emplace_back(level, std::string(text)); },
                  LogLevel::info};
    std::ostringstream out;
    EXPECT_EQ(run_program(options, logger, out), 4);
    EXPECT_TRUE(out.str().empty());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].first, LogLevel::error);
  }
}

}  // namespace
}  // namespace plena::cli
