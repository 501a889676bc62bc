// The CP/M instruction exercisers: every group's CRC must match the real chip's.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cpu/cpm_harness.hpp"
#include "support/testdata.hpp"

#ifndef PLENA_ZEX_PROGRAM
#error "PLENA_ZEX_PROGRAM names the exerciser"
#endif

namespace plena::test {
namespace {

TEST(Z80Exerciser, ReportsNoErrors) {
  PLENA_REQUIRE_TESTDATA(path, "z80/" PLENA_ZEX_PROGRAM);
  const auto program = read_program(path);
  ASSERT_GT(program.size(), 256u);
  const CpmRun run = run_cpm(program, 100'000'000'000ULL, [](const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
  });
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Tests complete"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace plena::test
