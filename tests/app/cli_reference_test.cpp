// The command-line reference the help texts point to names everything the program takes
// and every way it can end: an option, alias or exit code added later fails here until
// docs/cli.md describes it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include "app/exit_codes.hpp"
#include "app/options.hpp"
#include "sdk/error_kind.hpp"

namespace plena::cli {
namespace {

std::string reference() {
  std::ifstream in(PLENUMBRA_CLI_REFERENCE, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CliReference, NamesEveryOptionAndAlias) {
  const std::string doc = reference();
  ASSERT_FALSE(doc.empty()) << "missing " << PLENUMBRA_CLI_REFERENCE;
  for (const OptionSpec& spec : option_table()) {
    for (const std::string_view name : spec.names) {
      if (name.empty()) continue;
      EXPECT_NE(doc.find(fmt::format("`-{}`", name)), std::string::npos) << "-" << name;
    }
  }
}

TEST(CliReference, HasARowForEveryExitCodeAndErrorKind) {
  const std::string doc = reference();
  for (int code = exit_success; code <= exit_window_failed; ++code) {
    EXPECT_NE(doc.find(fmt::format("\n| {} |", code)), std::string::npos) << "exit code " << code;
  }
  // Each error kind of a failed run, by the name the message shows, with its exit code.
  for (std::uint32_t kind = 0; kind <= static_cast<std::uint32_t>(sdk::ErrorKind::unknown_code); ++kind) {
    const std::string_view name = sdk::error_kind_name(kind);
    const std::string row = fmt::format("\n| `{}`", name);
    const auto at = doc.find(row);
    ASSERT_NE(at, std::string::npos) << name;
    const auto line_end = doc.find('\n', at + 1);
    const std::string line = doc.substr(at, line_end - at);
    EXPECT_NE(line.find(fmt::format("| {} |", host_exit_code(kind))), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace plena::cli
