#pragma once
#include <filesystem>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace plena::test {

// The shared test data folder: PLENUMBRA_TESTDATA, else the project's default beside it.
// Empty when the folder is absent, so tests can GTEST_SKIP().
std::optional<std::filesystem::path> testdata_dir();

// A file under the test data folder, or nullopt when it is absent.
std::optional<std::filesystem::path> testdata_file(const std::filesystem::path& relative);

// True when PLENUMBRA_REQUIRE_ALL is 1. CI has the shared test data and every tool the
// set-up installs, so there a test that would skip for a missing one fails instead: CI can
// never pass by skipping.
bool require_all();

// Copies the named ROMs of the test data's roms/ folder into a bios folder, making it;
// false when one of them is absent.
bool copy_testdata_roms(const std::filesystem::path& bios, const std::vector<const char*>& names);

}  // namespace plena::test

// Skips the current test because a ROM, a tool or a file it needs is absent, or fails it
// when PLENUMBRA_REQUIRE_ALL=1. The reason streams after it, as after GTEST_SKIP().
#define PLENA_SKIP_ABSENT()                                                                                            \
  return ::testing::internal::AssertHelper(                                                                            \
             ::plena::test::require_all() ? ::testing::TestPartResult::kFatalFailure                                   \
                                          : ::testing::TestPartResult::kSkip,                                          \
             __FILE__, __LINE__, ::plena::test::require_all() ? "absent, and PLENUMBRA_REQUIRE_ALL=1 needs it" : "") = \
             ::testing::Message()

// Skips the current test when the named test data file is absent.
#define PLENA_REQUIRE_TESTDATA(var, relative)                                \
  auto var##_opt = ::plena::test::testdata_file(relative);                   \
  if (!var##_opt) PLENA_SKIP_ABSENT() << "test data absent: " << (relative); \
  const std::filesystem::path var = *var##_opt
