#pragma once
#include <filesystem>
#include <optional>

namespace plena::test {

// The shared test data folder: PLENUMBRA_TESTDATA, else the project's default beside it.
// Empty when the folder is absent, so tests can GTEST_SKIP().
std::optional<std::filesystem::path> testdata_dir();

// A file under the test data folder, or nullopt when it is absent.
std::optional<std::filesystem::path> testdata_file(const std::filesystem::path& relative);

}  // namespace plena::test

// Skips the current test when the named test data file is absent.
#define PLENA_REQUIRE_TESTDATA(var, relative)                                   \
  auto var##_opt = ::plena::test::testdata_file(relative);                      \
  if (!var##_opt) GTEST_SKIP() << "test data absent: " << (relative);           \
  const std::filesystem::path var = *var##_opt
