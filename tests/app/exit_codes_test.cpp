/*
 * Pins the exit codes two lookups return for numeric kinds, the index in each expected list being
 * the kind.
 */
#include "app/exit_codes.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace plena::cli {
namespace {

TEST(ExitCodes, LaunchKinds) {
  const std::vector<int> expected = {3, 3, 3, 2, 2, 3, 5};
  for (std::size_t kind = 0; kind < expected.size(); ++kind) {
    EXPECT_EQ(launch_exit_code(static_cast<std::int64_t>(kind)), expected[kind]) << kind;
  }
  EXPECT_EQ(launch_exit_code(7), 3);
  EXPECT_EQ(launch_exit_code(-1), 3);
}

TEST(ExitCodes, HostKinds) {
  const std::vector<int> expected = {5, 3, 3, 1, 6, 4, 6, 4, 6, 3, 4, 3, 6};
  for (std::size_t kind = 0; kind < expected.size(); ++kind) {
    EXPECT_EQ(host_exit_code(static_cast<std::int64_t>(kind)), expected[kind]) << kind;
  }
  // Kinds outside the list, past its end or negative, give 6 here, where the launch lookup gives
  // 3.
  EXPECT_EQ(host_exit_code(13), 6);
  EXPECT_EQ(host_exit_code(1000), 6);
  EXPECT_EQ(host_exit_code(-1), 6);
}

}  // namespace
}  // namespace plena::cli
